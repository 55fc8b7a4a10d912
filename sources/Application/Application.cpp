/*
 * Brings the program up in a fixed order: root alias, window, persistence, audio, command routing,
 * MIDI control inputs, controller mapping, start project. Window and audio may be null, and the
 * steps that use them are then skipped.
 */
#include "Application/Application.h"

#include "Application/ApplicationCommandDispatcher.h"
#include "Application/MixerVolumeCommands.h"
#include "Audio/Audio.h"
#include "Controls/CommandDispatcher.h"
#include "Controls/ControlRoom.h"
#include "Midi/MidiInputs.h"
#include "Model/Persistency/PersistencyService.h"
#include "System/Config.h"
#include "System/FileSystem/Path.h"
#include "Views/AppWindow.h"

bool Application::Init(const WindowParams& params) {
  const char* root = Config::GetInstance()->GetValue("ROOTFOLDER");
  if (root != nullptr) {
    Path::SetAlias("root", root);
  }
  // The window: the empty screen with the project selection over it.
  AppWindow* window = AppWindow::Create(params);
  // window_ owns the window from here; the raw pointer stays usable below as an AppWindow, which
  // window_ holds only as a GUIWindow.
  window_.reset(window);
  if (window != nullptr) {
    // The application-wide commands follow the open project.
    window->SetProjectHook([](Project* project, ViewContext* viewContext) {
      if (project != nullptr) {
        ApplicationCommandDispatcher::GetInstance()->Init(project, viewContext);
      } else {
        ApplicationCommandDispatcher::GetInstance()->Close();
      }
    });
  }
  // The persistence service must exist before any persistent object is built.
  PersistencyService::GetInstance();
  Audio* audio = Audio::GetInstance();
  if (audio != nullptr) {
    audio->Init();
  }
  // Static because it is passed on by reference and must outlive this call.
  static MixerVolumeCommands volume;
  CommandDispatcher::GetInstance()->Init(volume, *ApplicationCommandDispatcher::GetInstance());
  InitMidiControl();
  ControlRoom::GetInstance()->LoadMapping("bin:mapping.xml");
  if (window != nullptr) {
    // Comes last, so the project hook, audio and command routing are already set up when a project
    // opens.
    window->OpenStartProject();
  }
  return true;
}

void Application::InitMidiControl() {
  const char* prefix = Config::GetInstance()->GetValue("MIDICTRLDEVICE");
  MidiInputs* inputs = MidiInputs::GetInstance();
  // Without the setting or a MIDI input service, no control device is opened and startup goes on.
  if (prefix == nullptr || inputs == nullptr) {
    return;
  }
  inputs->OpenControlDevices(prefix);
}
