#include "Platform/SDLEventManager.h"

#include "Controls/ButtonControllerSource.h"
#include "Controls/ControllerService.h"
#include "Controls/HatControllerSource.h"
#include "Controls/JoystickControllerSource.h"
#include "Controls/KeyboardControllerSource.h"
#include "Platform/SDLGUIWindowImp.h"
#include "Platform/SDLKeyNames.h"
#include "Platform/ScriptTimerService.h"
#include "Platform/TestScript.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/Timer/Timer.h"
#include "UI/GUIWindow.h"
#include "UI/ScreenCapture.h"
#include "UI/TextGrid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// After the script's last step the window is closed; a program that does not end within
// this time is ended by the script.
constexpr Uint32 kScriptQuitGrace = 2000;
// Milliseconds between looks for a signal while the native event wait sleeps.
constexpr int kSignalLook = 250;

// While the loop sleeps without the video driver's help, the input devices (keyboard and
// joysticks, read when SDL pumps its events) are looked at this often, in milliseconds.
constexpr Uint32 kPumpPeriod = 10;

// The video drivers whose event wait sleeps until something happens: SDL wakes them when
// another thread queues an event. With the others (dummy, offscreen, the framebuffer
// drivers) SDL's wait polls every millisecond, so the loop sleeps on its own semaphore.
bool DriverWithWait(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "x11") == 0 ||
                               std::strcmp(driver, "wayland") == 0);
}

} // namespace

SDLEventManager::SDLEventManager() = default;

SDLEventManager::~SDLEventManager() {
  for (Joystick& joystick : joysticks_) {
    if (joystick.handle != nullptr) {
      SDL_JoystickClose(joystick.handle);
    }
  }
}

bool SDLEventManager::Init() {
  if (!EventManager::Init()) {
    return false;
  }
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
    Trace::Error("Failed to initialise SDL: %s", SDL_GetError());
    return false;
  }
  // SDL2 has no key translation switch: key names come from our own table, and nothing
  // reads typed text.
  SDL_ShowCursor(SDL_DISABLE);
  std::atexit(SDL_Quit);
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);

  if (wake_ == nullptr) {
    wake_ = SDL_CreateSemaphore(0);
  }
  if (repaintEventType_ == 0) {
    Uint32 first = SDL_RegisterEvents(4);
    if (first != static_cast<Uint32>(-1)) {
      repaintEventType_ = first;
      windowEventType_ = first + 1;
      wakeEventType_ = first + 2;
      postedEventType_ = first + 3;
    }
  }
  ownWait_ = wake_ != nullptr && !DriverWithWait(SDL_GetCurrentVideoDriver());

  int count = SDL_NumJoysticks();
  joystickCount_ = count < 0 ? 0 : (count > kMaxJoysticks ? kMaxJoysticks : count);

  keyboard_ = std::make_unique<KeyboardControllerSource>("keyboard", *this);

  const char* dump = Config::GetInstance()->GetValue("DUMPEVENT");
  dumpEvents_ = dump != nullptr && std::strcmp(dump, "YES") == 0;

  for (int i = 0; i < joystickCount_; i++) {
    Joystick& joystick = joysticks_[i];
    joystick.handle = SDL_JoystickOpen(i);
    joystick.id = joystick.handle != nullptr ? SDL_JoystickInstanceID(joystick.handle) : -1;
    Trace::Log("EVENT", "joystick[%d]=%x", i,
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(joystick.handle)));
    Trace::Log("EVENT", "Number of axis:%d", SDL_JoystickNumAxes(joystick.handle));
    Trace::Log("EVENT", "Number of buttons:%d", SDL_JoystickNumButtons(joystick.handle));
    Trace::Log("EVENT", "Number of hats:%d", SDL_JoystickNumHats(joystick.handle));
    std::string number = std::to_string(i);
    joystick.buttons = std::make_unique<ButtonControllerSource>(("buttonJoy" + number).c_str());
    joystick.axes = std::make_unique<JoystickControllerSource>(("axisJoy" + number).c_str());
    joystick.hats = std::make_unique<HatControllerSource>(("hatJoy" + number).c_str());
  }
  return true;
}

int SDLEventManager::GetKeyCode(const char* name) {
  if (name == nullptr) {
    return -1;
  }
  for (int code = 0; code < SDLKeyNames::kKeyCount; code++) {
    if (std::strcmp(SDLKeyNames::Name(code), name) == 0) {
      return code;
    }
  }
  return -1;
}

void SDLEventManager::PostQuitMessage() {
  Trace::Log("EVENT", "SDEM:PostQuitMessage()");
  quitRequested_ = true;
  // Wakes a loop that waits, when the request comes from another thread.
  if (wakeEventType_ != 0) {
    SDL_Event event;
    SDL_zero(event);
    event.type = wakeEventType_;
    Push(event);
  }
}

bool SDLEventManager::Push(SDL_Event& event) {
  const bool queued = SDL_PushEvent(&event) == 1;
  // The event is queued before the flag is read: a loop that has cleared the flag and then
  // looks at the queue finds it, and one that has not yet cleared it is woken already.
  if (wake_ != nullptr && !wakePending_.exchange(true)) {
    SDL_SemPost(wake_);
  }
  return queued;
}

bool SDLEventManager::Post(I_PostedEventTarget& target, int32_t code) {
  if (postedEventType_ == 0) {
    return false;
  }
  SDL_Event event;
  SDL_zero(event);
  event.type = postedEventType_;
  event.user.code = code;
  event.user.data1 = &target;
  return Push(event);
}

bool SDLEventManager::WaitEvent(SDL_Event& event, int timeout) {
  if (!ownWait_) {
    return (timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout)) != 0;
  }
  // The loop sleeps until the program queues an event or the devices are due to be pumped
  // (polling pumps them).
  const Uint32 start = SDL_GetTicks();
  while (!quitRequested_ && signal_ == 0) {
    wakePending_ = false;
    if (SDL_PollEvent(&event) != 0) {
      return true;
    }
    Uint32 slice = kPumpPeriod;
    if (timeout >= 0) {
      const Uint32 elapsed = SDL_GetTicks() - start;
      if (elapsed >= static_cast<Uint32>(timeout)) {
        return false;
      }
      slice = std::min<Uint32>(slice, static_cast<Uint32>(timeout) - elapsed);
    }
    SDL_SemWaitTimeout(wake_, slice);
  }
  return false;
}

SDLEventManager::Joystick* SDLEventManager::FindJoystick(SDL_JoystickID id) {
  for (int i = 0; i < joystickCount_; i++) {
    if (joysticks_[i].handle != nullptr && joysticks_[i].id == id) {
      return &joysticks_[i];
    }
  }
  return nullptr;
}

void SDLEventManager::Dispatch(const SDL_Event& event) {
  switch (event.type) {
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    // SDL2 repeats held keys by itself; the program makes its own repeats.
    if (event.key.repeat != 0 || !keyboard_) {
      break;
    }
    bool pressed = event.type == SDL_KEYDOWN;
    int code = SDLKeyNames::FromSDL(event.key.keysym.sym);
    if (dumpEvents_) {
      Trace::Log("EVENT", "key(%s):%d", SDLKeyNames::Name(code), pressed ? 1 : 0);
    }
    keyboard_->SetKey(code, pressed);
    break;
  }
  case SDL_JOYAXISMOTION: {
    if (dumpEvents_) {
      Trace::Log("EVENT", "joy(%d)::%d=%d", event.jaxis.which, event.jaxis.axis,
                 event.jaxis.value);
    }
    if (Joystick* joystick = FindJoystick(event.jaxis.which)) {
      joystick->axes->SetAxis(event.jaxis.axis, event.jaxis.value * (1.0f / 32767.0f));
    }
    break;
  }
  case SDL_JOYBALLMOTION:
    if (dumpEvents_) {
      Trace::Log("EVENT", "ball(%d)::%d=(%d,%d)", event.jball.which, event.jball.ball,
                 event.jball.xrel, event.jball.yrel);
    }
    break;
  case SDL_JOYHATMOTION: {
    if (dumpEvents_) {
      for (int bit = 0; bit < 4; bit++) {
        if ((event.jhat.value & (1 << bit)) != 0) {
          Trace::Log("EVENT", "hat(%d)::%d::%d", event.jhat.which, event.jhat.hat, bit);
        }
      }
    }
    if (Joystick* joystick = FindJoystick(event.jhat.which)) {
      joystick->hats->SetHat(event.jhat.hat, event.jhat.value);
    }
    break;
  }
  case SDL_JOYBUTTONDOWN:
  case SDL_JOYBUTTONUP: {
    bool pressed = event.type == SDL_JOYBUTTONDOWN;
    if (!pressed && dumpEvents_) {
      Trace::Log("EVENT", "but(%d):%d", event.jbutton.which, event.jbutton.button);
    }
    if (Joystick* joystick = FindJoystick(event.jbutton.which)) {
      joystick->buttons->SetButton(event.jbutton.button, pressed);
    }
    break;
  }
  case SDL_WINDOWEVENT:
    if (windowImp_ != nullptr && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                  event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      windowImp_->OnExposed();
    }
    break;
  case SDL_QUIT:
    if (windowImp_ != nullptr) {
      windowImp_->OnCloseRequested();
    } else {
      PostQuitMessage();
    }
    break;
  default:
    if (event.type == postedEventType_ && postedEventType_ != 0) {
      if (I_PostedEventTarget* target = static_cast<I_PostedEventTarget*>(event.user.data1)) {
        target->OnPostedEvent(event.user.code);
      }
    } else if (event.type == repaintEventType_ && repaintEventType_ != 0) {
      if (windowImp_ != nullptr) {
        windowImp_->OnRepaint();
      }
    } else if (event.type == windowEventType_ && windowEventType_ != 0) {
      WindowEvent* posted = static_cast<WindowEvent*>(event.user.data1);
      if (posted != nullptr) {
        if (windowImp_ != nullptr && windowImp_->GetWindow() != nullptr) {
          windowImp_->GetWindow()->DispatchEvent(*posted);
        }
        delete posted;
      }
    }
    break;
  }
}

void SDLEventManager::DrainEvents() {
  SDL_Event event;
  while (!quitRequested_ && SDL_PollEvent(&event) != 0) {
    Dispatch(event);
  }
}

void SDLEventManager::OnSignal(int signal) {
  signal_ = signal;
  // SDL's semaphore is a POSIX one here, whose post may be called from a signal handler.
  if (wake_ != nullptr) {
    SDL_SemPost(wake_);
  }
}

void SDLEventManager::InstallSignalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    sigaction(signal, &action, nullptr);
  }
}

void SDLEventManager::TakeSignal() {
  const int signal = signal_;
  if (signal == 0) {
    return;
  }
  signal_ = 0;
  Trace::Log("EVENT", "Signal %d: ending", signal);
  End();
}

void SDLEventManager::End() {
  if (windowImp_ != nullptr && windowImp_->GetWindow() != nullptr) {
    WindowEvent event;
    event.type = WINDOW_TERMINATE;
    windowImp_->GetWindow()->DispatchEvent(event);
  }
  // The window has kept what was not saved and asked for the end; the loop ends in any case.
  if (!quitRequested_) {
    PostQuitMessage();
  }
}

void SDLEventManager::MainLoop() {
  if (Config::GetInstance()->GetValue("SCRIPT") != nullptr) {
    RunScript();
    return;
  }
  SDL_Event event;
  while (!quitRequested_) {
    TakeSignal();
    // A native wait is not woken by a signal: it wakes four times a second to look.
    if (WaitEvent(event, ownWait_ ? -1 : kSignalLook)) {
      Dispatch(event);
    }
  }
  TakeSignal();
}

void SDLEventManager::RunScript() {
  const char* scriptPath = Config::GetInstance()->GetValue("SCRIPT");
  script_ = std::make_unique<TestScript>();
  std::string error;
  if (!script_->Load(scriptPath, error)) {
    Trace::Error("Script %s %s", scriptPath, error.c_str());
    std::fprintf(stderr, "mofu: script %s %s\n", scriptPath, error.c_str());
    scriptFailed_ = true;
    return;
  }
  Trace::Log("SCRIPT", "Playing %s, %d steps", scriptPath,
             static_cast<int>(script_->GetSteps().size()));
  scriptTimers_ = dynamic_cast<ScriptTimerService*>(TimerService::GetInstance());

  // Time on the script's clock moves only from step to step (and to the timers due between
  // them). Each step still waits its time after the step before it in real time, so that the
  // sound and the player have that long to run, but nothing the screen shows depends on how
  // long the machine took.
  Uint32 stepRealTime = SDL_GetTicks();
  int32_t stepTime = 0;
  bool scriptEnded = false;
  Uint32 endTime = 0;
  SDL_Event event;
  while (!quitRequested_) {
    TakeSignal();
    if (quitRequested_) {
      break;
    }
    if (!script_->IsDone()) {
      const int32_t due = script_->Current().time;
      int32_t timerDue = 0;
      const bool timerFirst =
          scriptTimers_ != nullptr && scriptTimers_->NextDue(timerDue) && timerDue <= due;
      const int32_t next = timerFirst ? timerDue : due;
      const Uint32 realDue = stepRealTime + static_cast<Uint32>(std::max(next - stepTime, 0));
      const Uint32 now = SDL_GetTicks();
      if (static_cast<int32_t>(realDue - now) > 0) {
        if (WaitEvent(event, static_cast<int>(realDue - now))) {
          Dispatch(event);
        }
        continue;
      }
      // What is queued comes first, as it would for a user; a timer's posted events are
      // handled before the next step.
      DrainEvents();
      if (quitRequested_) {
        break;
      }
      if (timerFirst) {
        scriptTimers_->AdvanceTo(timerDue);
        continue;
      }
      if (scriptTimers_ != nullptr) {
        scriptTimers_->AdvanceTo(due);
      }
      RunScriptStep();
      stepTime = due;
      stepRealTime = SDL_GetTicks();
      continue;
    }
    const Uint32 now = SDL_GetTicks();
    if (!scriptEnded) {
      scriptEnded = true;
      endTime = now;
      Trace::Log("SCRIPT", "End of script");
      End();
      break;
    }
    if (now - endTime > kScriptQuitGrace) {
      Trace::Error("Script ended and the program did not quit; quitting");
      std::fprintf(stderr, "mofu: the program did not quit after the script's last step\n");
      scriptFailed_ = true;
      PostQuitMessage();
      break;
    }
    if (WaitEvent(event, 50)) {
      Dispatch(event);
    }
  }
}

void SDLEventManager::RunScriptStep() {
  TestScript::Step step = script_->Current();
  script_->Advance();
  switch (step.action) {
  case TestScript::PRESS:
  case TestScript::RELEASE: {
    bool pressed = step.action == TestScript::PRESS;
    std::string path = step.argument;
    int key = KeyByShortName(step.argument);
    if (key >= 0) {
      path = GetMapping(key);
    }
    Trace::Log("SCRIPT", "%s %s (%s)", pressed ? "press" : "release", step.argument.c_str(),
               path.c_str());
    if (path.empty()) {
      Trace::Error("Script line %d: %s has no source", step.line, step.argument.c_str());
      std::fprintf(stderr, "mofu: script line %d: %s has no source\n", step.line,
                   step.argument.c_str());
      scriptFailed_ = true;
      break;
    }
    // Keyboard keys go through SDL's queue like real ones, so the whole input path runs.
    if (path.compare(0, 6, "key:0:") == 0) {
      SDL_Keycode sdlKey = SDLKeyNames::ToSDL(GetKeyCode(path.c_str() + 6));
      if (sdlKey != SDLK_UNKNOWN) {
        SDL_Event keyEvent;
        SDL_zero(keyEvent);
        keyEvent.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
        keyEvent.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        keyEvent.key.keysym.sym = sdlKey;
        keyEvent.key.keysym.scancode = SDL_GetScancodeFromKey(sdlKey);
        keyEvent.key.timestamp = SDL_GetTicks();
        Push(keyEvent);
        break;
      }
    }
    // Other sources (joysticks the machine may not have) are set as their event would.
    Channel* channel = ControllerService::GetInstance()->GetChannel(path);
    if (channel == nullptr) {
      Trace::Error("Script line %d: no channel %s", step.line, path.c_str());
      std::fprintf(stderr, "mofu: script line %d: no channel %s\n", step.line, path.c_str());
      scriptFailed_ = true;
      break;
    }
    channel->SetValue(pressed ? 1.0f : 0.0f, true);
    channel->NotifyObservers(nullptr);
    break;
  }
  case TestScript::CAPTURE: {
    std::string text = step.argument + ".txt";
    std::string picture = step.argument + ".png";
    bool written = false;
    if (windowImp_ != nullptr) {
      GUIWindow* window = windowImp_->GetWindow();
      TextGrid* grid = window != nullptr ? window->GetTextGrid() : nullptr;
      const PixelScreen& screen = windowImp_->GetScreen();
      written = ScreenCapture::WritePng(screen.Pixels(), kScreenWidth, kScreenHeight,
                                        picture.c_str());
      if (grid != nullptr) {
        SysMutexLocker locker(grid->GetMutex());
        written = ScreenCapture::WriteText(*grid, text.c_str()) && written;
      } else {
        written = false;
      }
    }
    if (written) {
      Trace::Log("SCRIPT", "Captured %s and %s", text.c_str(), picture.c_str());
    } else {
      Trace::Error("Script line %d: could not capture %s", step.line, step.argument.c_str());
      std::fprintf(stderr, "mofu: script line %d: could not capture %s\n", step.line,
                   step.argument.c_str());
      scriptFailed_ = true;
    }
    break;
  }
  case TestScript::STALL:
    // The machine stops: the program does nothing for that long, the script's clock stays.
    Trace::Log("SCRIPT", "stall %d ms", step.milliseconds);
    SDL_Delay(static_cast<Uint32>(step.milliseconds));
    break;
  case TestScript::QUIT: {
    Trace::Log("SCRIPT", "quit");
    SDL_Event close;
    SDL_zero(close);
    close.type = SDL_QUIT;
    Push(close);
    break;
  }
  case TestScript::END:
    Trace::Log("SCRIPT", "end");
    End();
    break;
  }
}
