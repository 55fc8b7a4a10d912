// The event manager of the console on SDL2: opens the keyboard and up to four joysticks as
// controller sources, runs the program's event loop and turns every input event into a
// value change of a source channel. With the configuration key "SCRIPT" the loop also plays
// a test script of timed key events and screen captures. Main thread.
#pragma once

#include "Controls/EventManager.h"
#include "Foundation/T_Singleton.h"

#include <SDL.h>
#include <atomic>
#include <cstdint>
#include <memory>

class ButtonControllerSource;
class HatControllerSource;
class JoystickControllerSource;
class KeyboardControllerSource;
class SDLGUIWindowImp;
class TestScript;

class SDLEventManager : public T_Singleton<SDLEventManager>, public EventManager {
public:
  static constexpr int kMaxJoysticks = 4;

  SDLEventManager();
  ~SDLEventManager() override;

  bool Init() override;
  void MainLoop() override;
  void PostQuitMessage() override;
  int GetKeyCode(const char* name) override;

  // Handles one SDL event as the loop does.
  void Dispatch(const SDL_Event& event);
  // Dispatches every event already queued; the test script does this before it captures.
  void DrainEvents();

  // The window whose repaints, close requests and posted events the loop delivers.
  void SetWindowImp(SDLGUIWindowImp* imp) { windowImp_ = imp; }
  SDLGUIWindowImp* GetWindowImp() const { return windowImp_; }

  // SDL2 event types of our own: repaint requests and posted window events (data1 holds a
  // heap WindowEvent that the loop deletes). 0 until Init.
  static Uint32 RepaintEventType() { return repaintEventType_; }
  static Uint32 WindowEventType() { return windowEventType_; }
  static Uint32 WakeEventType() { return wakeEventType_; }

  // Queues an event of the program's own (a repaint request, a posted window event, the wake
  // of a quit request) from any thread, and wakes the loop that waits for it. Answers
  // SDL_PushEvent's result.
  static int Push(SDL_Event& event);

  bool IsQuitRequested() const { return quitRequested_; }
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
  void RunScriptStep();
  // Waits for the next event without spinning; false when waiting failed.
  bool WaitEvent(SDL_Event& event);

  std::unique_ptr<KeyboardControllerSource> keyboard_;
  Joystick joysticks_[kMaxJoysticks];
  int joystickCount_ = 0;
  std::atomic<bool> quitRequested_{false};
  bool dumpEvents_ = false;
  SDLGUIWindowImp* windowImp_ = nullptr;
  std::unique_ptr<TestScript> script_;

  // Posted by Push; the loop sleeps on it where SDL cannot wait in the video driver.
  static inline SDL_sem* wake_ = nullptr;
  bool nativeWait_ = true;

  static inline Uint32 repaintEventType_ = 0;
  static inline Uint32 windowEventType_ = 0;
  static inline Uint32 wakeEventType_ = 0;
};
