// The event manager of the console on SDL2: opens the keyboard and up to four joysticks as
// controller sources, runs the program's event loop and turns every input event into a
// value change of a source channel. It is also the program's EventPoster: events posted from
// any thread are handed to their targets by the loop, on the main thread. The loop sleeps
// until something arrives; with video drivers whose wait only polls (all but x11 and
// wayland: dummy, offscreen, the framebuffer drivers) it sleeps on a semaphore that every
// push of ours posts, waking every 10 ms to pump the input devices.
// With the configuration key "SCRIPT" the loop plays a test script of timed key events and
// screen captures on the script's own clock (ScriptTimerService). Main thread, except Post,
// Push and PostQuitMessage, which any thread may call.
#pragma once

#include <csignal>

#include "Controls/EventManager.h"
#include "Foundation/T_Singleton.h"
#include "System/Process/EventPoster.h"

#include <SDL.h>
#include <atomic>
#include <cstdint>
#include <memory>

class ButtonControllerSource;
class HatControllerSource;
class JoystickControllerSource;
class KeyboardControllerSource;
class ScriptTimerService;
class SDLGUIWindowImp;
class TestScript;

class SDLEventManager : public T_Singleton<SDLEventManager>,
                        public EventManager,
                        public EventPoster {
public:
  static constexpr int kMaxJoysticks = 4;

  // The event manager; the installed poster is reached as EventPoster::GetInstance.
  using T_Singleton<SDLEventManager>::GetInstance;

  SDLEventManager();
  ~SDLEventManager() override;

  bool Init() override;
  void MainLoop() override;
  // SIGTERM, SIGHUP and SIGINT end the main loop through the window's WINDOW_TERMINATE
  // (the handler only records the signal and wakes the loop).
  static void InstallSignalHandlers();
  void PostQuitMessage() override;
  int GetKeyCode(const char* name) override;
  // Any thread: the loop calls the target with the code on the main thread.
  bool Post(I_PostedEventTarget& target, int32_t code) override;

  // Any thread: queues the event on SDL's queue and wakes the loop. Every event the program
  // makes goes through here.
  static bool Push(SDL_Event& event);

  // Handles one SDL event as the loop does.
  void Dispatch(const SDL_Event& event);
  // Dispatches every event already queued; the test script does this before it captures.
  void DrainEvents();

  // The window whose repaints, close requests and posted events the loop delivers.
  void SetWindowImp(SDLGUIWindowImp* imp) { windowImp_ = imp; }
  SDLGUIWindowImp* GetWindowImp() const { return windowImp_; }

  // SDL2 event types of our own: repaint requests, posted window events (data1 holds a heap
  // WindowEvent that the loop deletes), wake-ups, and posted events for a target (data1 the
  // I_PostedEventTarget, code its code). 0 until Init.
  static Uint32 RepaintEventType() { return repaintEventType_; }
  static Uint32 WindowEventType() { return windowEventType_; }
  static Uint32 WakeEventType() { return wakeEventType_; }
  static Uint32 PostedEventType() { return postedEventType_; }

  bool IsQuitRequested() const { return quitRequested_; }
  // Whether a scripted session went wrong: its script could not be read, a step named no
  // input, a capture could not be written, or the program did not quit after the last step.
  bool ScriptFailed() const { return scriptFailed_; }
  KeyboardControllerSource* GetKeyboard() const { return keyboard_.get(); }

private:
  struct Joystick {
    SDL_Joystick* handle = nullptr;
    SDL_JoystickID id = -1;
    std::unique_ptr<ButtonControllerSource> buttons;
    std::unique_ptr<JoystickControllerSource> axes;
    std::unique_ptr<HatControllerSource> hats;
  };

  Joystick* FindJoystick(SDL_JoystickID id);
  // Waits at most timeout milliseconds (forever when negative) for the next event; false
  // when none came.
  bool WaitEvent(SDL_Event& event, int timeout);
  // A signal was recorded: the window is told to end, or the loop ends without one.
  void TakeSignal();
  // The window is told to end (it keeps unsaved changes), then the loop ends.
  void End();
  static void OnSignal(int signal);
  void RunScript();
  void RunScriptStep();

  std::unique_ptr<KeyboardControllerSource> keyboard_;
  Joystick joysticks_[kMaxJoysticks];
  int joystickCount_ = 0;
  std::atomic<bool> quitRequested_{false};
  bool dumpEvents_ = false;
  SDLGUIWindowImp* windowImp_ = nullptr;
  std::unique_ptr<TestScript> script_;
  bool scriptFailed_ = false;
  // The scripted session's clock, when the timer service installed is the script's.
  ScriptTimerService* scriptTimers_ = nullptr;
  // The loop sleeps on the wake semaphore instead of SDL's wait.
  bool ownWait_ = false;

  static inline Uint32 repaintEventType_ = 0;
  static inline Uint32 windowEventType_ = 0;
  static inline Uint32 wakeEventType_ = 0;
  static inline Uint32 postedEventType_ = 0;
  // Posted by Push, at most once until the loop has looked at the queue again; the loop
  // sleeps on it where SDL cannot wait in the video driver.
  static inline SDL_sem* wake_ = nullptr;
  static inline volatile sig_atomic_t signal_ = 0;
  static inline std::atomic<bool> wakePending_{false};
};
