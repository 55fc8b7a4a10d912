#include "Platform/QZSDLSystem.h"

#include "Audio/AudioSettings.h"
#include "Controls/EventManager.h"
#include "Platform/DINGOOAudio.h"
#include "Platform/Midi/DINGOOMidiService.h"
#include "Platform/GUIFactory.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "Platform/SDLEventManager.h"
#include "Platform/SDLProcessFactory.h"
#include "Platform/SDLTimerService.h"
#include "Platform/ScriptTimerService.h"
#include "Foundation/Version.h"
#include "System/Config.h"
#include "System/Console/FileLogger.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

void QZSDLSystem::PostQuitMessage() {
  quitRequested_ = true;
  SDLEventManager::GetInstance()->PostQuitMessage();
}

namespace {

// The lines logged before the log file is open (the configuration's): kept, then written to
// the log file, or to standard output when it cannot be opened.
class EarlyLogger : public Trace::Logger {
public:
  void AddLine(const char* line) override { lines_.emplace_back(line); }
  void HandTo(Trace::Logger* logger) {
    for (const std::string& line : lines_) {
      if (logger != nullptr) {
        logger->AddLine(line.c_str());
      } else {
        std::printf("%s (logger uninit)\n", line.c_str());
      }
    }
    std::fflush(stdout);
    lines_.clear();
  }

private:
  std::vector<std::string> lines_;
};

} // namespace

bool QZSDLSystem::Boot(int argc, char** argv) {
  System::Install(new QZSDLSystem());
  FileSystem::Install(new UnixFileSystem());
  Path::SetAlias("bin", ".");
  Path::SetAlias("root", ".");

  EarlyLogger early;
  Trace::Logger* previous = Trace::GetInstance()->SetLogger(&early);
  Config* config = Config::GetInstance();
  config->ProcessArguments(argc, argv);

  static FileLogger* fileLogger = nullptr;
  fileLogger = new FileLogger(Path("bin:mofu.log"));
  if (fileLogger->Init().Succeeded()) {
    Trace::GetInstance()->SetLogger(fileLogger);
  } else {
    delete fileLogger;
    fileLogger = nullptr;
    Trace::GetInstance()->SetLogger(previous);
  }
  early.HandTo(fileLogger);
  Trace::Log("SYSTEM", "%s starting", Version::kText);

  I_GUIWindowFactory::Install(new GUIFactory());
  // A scripted session runs its timers on the script's clock, on the main thread.
  if (config->GetValue("SCRIPT") != nullptr) {
    TimerService::Install(new ScriptTimerService());
  } else {
    TimerService::Install(new SDLTimerService());
  }
  AudioSettings settings;
  settings.audioAPI = "";
  settings.audioDevice = "";
  settings.bufferSize = 1024;
  settings.preBufferCount = 8;
  Audio::Install(new DINGOOAudio(settings));
  MidiService::Install(new DINGOOMidiService());
  SysProcessFactory::Install(new SDLProcessFactory());

  // SDL would turn SIGTERM and SIGINT into a window close; the event manager takes them
  // (and SIGHUP) itself, so that unsaved changes are kept before the program ends.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDLEventManager::InstallSignalHandlers();
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
    const char* reason = SDL_GetError();
    Trace::Error("Could not initialise SDL: %s", reason);
    std::fprintf(stderr, "mofu: could not initialise SDL: %s\n", reason);
    return false;
  }
  std::atexit(SDL_Quit);
  Trace::Log("SYSTEM", "SDL initialised, video driver %s",
             SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "none");

  eventManager_ = I_GUIWindowFactory::GetInstance()->GetEventManager();
  if (!eventManager_->Init()) {
    std::fprintf(stderr, "mofu: could not open the input devices\n");
    eventManager_ = nullptr;
    return false;
  }
  MapDefaultKeys(*eventManager_);
  // The timer thread's key repeats and the render thread's player notices reach the window
  // through the loop.
  EventPoster::Install(SDLEventManager::GetInstance());

  FileSystem* fs = FileSystem::GetInstance();
  batteryFile_ = fs->Open("/proc/jz/battery", "r");
  if (batteryFile_ == nullptr) {
    Trace::Log("SYSTEM", "No battery file");
  }
  return true;
}

void QZSDLSystem::MapDefaultKeys(EventManager& events) {
  const char* invert = Config::GetInstance()->GetValue("INVERT");
  if (invert != nullptr && std::strcmp(invert, "YES") == 0) {
    events.MapKey("left alt", KEY_A);
    events.MapKey("left ctrl", KEY_B);
  } else {
    events.MapKey("left ctrl", KEY_A);
    events.MapKey("left alt", KEY_B);
  }
  events.MapKey("return", KEY_START);
  events.MapKey("tab", KEY_LSHOULDER);
  events.MapKey("backspace", KEY_RSHOULDER);
  events.MapKey("right", KEY_RIGHT);
  events.MapKey("left", KEY_LEFT);
  events.MapKey("down", KEY_DOWN);
  events.MapKey("up", KEY_UP);
}

int QZSDLSystem::MainLoop() {
  if (eventManager_ == nullptr) {
    return 0;
  }
  eventManager_->MapConfigKeys();
  eventManager_->MainLoop();
  auto* sdlEvents = dynamic_cast<SDLEventManager*>(eventManager_);
  return sdlEvents != nullptr && sdlEvents->ScriptFailed() ? kExitScriptFailed : 0;
}

void QZSDLSystem::Shutdown() {
  Trace::Log("SYSTEM", "Shutting down");
  // Deleting the audio system stops and closes its output.
  Audio* audio = Audio::GetInstance();
  if (audio != nullptr) {
    Audio::Install(nullptr);
    delete audio;
  }
  if (batteryFile_ != nullptr) {
    batteryFile_->Close();
    delete batteryFile_;
    batteryFile_ = nullptr;
  }
}
