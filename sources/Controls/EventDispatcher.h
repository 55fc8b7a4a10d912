// Turns the console-key commands into key events for the window: keeps the set of held keys,
// sends press and release events, and repeats held direction keys from a timer after the key
// delay, every key-repeat interval. Everything reaches the window on the main thread:
// Execute runs there, and the timer's notification (on the timer thread) only posts a repeat
// event to the event loop, whose handler sends the presses of the keys still held then.
// Repeats that pile up while the main thread is busy count once. Event times are read on the
// timer clock (TimerService::Clock).
#pragma once

#include "Controls/CommandExecuter.h"
#include "Controls/ConsoleKeys.h"
#include "Controls/WindowEvent.h"
#include "Foundation/Observable.h"
#include "Foundation/T_Singleton.h"
#include "System/Process/EventPoster.h"

#include <atomic>
#include <cstdint>
#include <memory>

class I_Timer;

class EventDispatcher : public T_Singleton<EventDispatcher>,
                        public CommandExecuter,
                        public I_Observer,
                        public I_PostedEventTarget {
public:
  // The keys that repeat: LEFT, DOWN, RIGHT, UP.
  static constexpr uint32_t kRepeatSet = kDirectionButtons;

  // Reads "KEYDELAY" and "KEYREPEAT" and makes its timer from the installed timer service.
  EventDispatcher();
  ~EventDispatcher() override;

  void SetWindow(I_WindowEventTarget* window) { window_ = window; }
  void Execute(uint32_t id, float value) override;
  // The timer's notification (timer thread): posts the repeat to the main thread, or sends
  // it at once when no event loop runs (tests, tools), and sets the repeat interval. A repeat
  // the loop's queue does not take is skipped, not sent from the timer thread.
  void Update(Observable& subject, void* data) override;
  // The posted repeat (main thread): one press per held direction key, lowest index first.
  void OnPostedEvent(int32_t code) override;

  uint32_t GetHeldKeys() const { return held_; }
  int GetKeyDelay() const { return keyDelay_; }
  int GetKeyRepeat() const { return keyRepeat_; }
  // The key index of a command identifier; unknown identifiers count as LEFT.
  static int KeyIndex(uint32_t id);

private:
  // The presses of the held direction keys, lowest index first.
  void SendRepeats();

  I_WindowEventTarget* window_ = nullptr;
  std::atomic<uint32_t> held_{0};
  // A repeat is posted and not yet handled.
  std::atomic<bool> repeatPending_{false};
  static constexpr int kMaxKeyPeriod = 60000;
  int keyDelay_ = 500;
  int keyRepeat_ = 30;
  std::unique_ptr<I_Timer> timer_;
};
