// Turns the console-key commands into key events for the window: keeps the set of held keys,
// sends press and release events, and repeats held direction keys from a timer after the key
// delay, every key-repeat interval. Execute runs on the main thread; Update, the key repeat,
// on the timer thread.
#pragma once

#include "Controls/CommandExecuter.h"
#include "Controls/ConsoleKeys.h"
#include "Controls/WindowEvent.h"
#include "Foundation/Observable.h"
#include "Foundation/T_Singleton.h"

#include <atomic>
#include <cstdint>
#include <memory>

class I_Timer;

class EventDispatcher : public T_Singleton<EventDispatcher>,
                        public CommandExecuter,
                        public I_Observer {
public:
  // The keys that repeat: LEFT, DOWN, RIGHT, UP.
  static constexpr uint32_t kRepeatSet = kDirectionButtons;

  // Reads "KEYDELAY" and "KEYREPEAT" and makes its timer from the installed timer service.
  EventDispatcher();
  ~EventDispatcher() override;

  void SetWindow(I_WindowEventTarget* window) { window_ = window; }
  void Execute(uint32_t id, float value) override;
  // The timer's notification: one press per held direction key, lowest index first.
  void Update(Observable& subject, void* data) override;

  uint32_t GetHeldKeys() const { return held_; }
  int GetKeyDelay() const { return keyDelay_; }
  int GetKeyRepeat() const { return keyRepeat_; }
  // The key index of a command identifier; unknown identifiers count as LEFT.
  static int KeyIndex(uint32_t id);

private:
  I_WindowEventTarget* window_ = nullptr;
  std::atomic<uint32_t> held_{0};
  static constexpr int kMaxKeyPeriod = 60000;
  int keyDelay_ = 500;
  int keyRepeat_ = 30;
  std::unique_ptr<I_Timer> timer_;
};
