// The timers and the clock of a scripted session (configuration key "SCRIPT"): time moves
// only when the script's event loop moves it, to the time of its next step or of the next
// timer due before that step, so a held key repeats, a cursor blinks and a status line times
// out exactly as the script's times say, however loaded the machine is. The timers behave as
// the SDL timers do (the first notification one period after Start, the next ones one period
// after each other, the period read again after each notification, none once it is 0 or
// less), but they fire on the main thread, inside AdvanceTo.
// Main thread; the clock may be read from any thread.
#pragma once

#include "System/Timer/Timer.h"

#include <atomic>
#include <cstdint>
#include <vector>

class ScriptTimerService;

class ScriptTimer : public I_Timer {
public:
  explicit ScriptTimer(ScriptTimerService& service);
  ~ScriptTimer() override;
  void SetPeriod(float milliseconds) override;
  bool Start() override;
  void Stop() override;
  float GetPeriod() override { return static_cast<float>(period_); }

  bool IsRunning() const { return running_; }
  int32_t GetDue() const { return due_; }

private:
  friend class ScriptTimerService;
  // Notifies the observers at the due time and arms the next interval.
  void Fire();

  ScriptTimerService& service_;
  int period_ = -1;
  int32_t due_ = 0;
  bool running_ = false;
};

class ScriptTimerService : public TimerService {
public:
  ~ScriptTimerService() override;
  // Registered with the service until it is deleted; the caller owns it.
  I_Timer* CreateTimer() override;
  // One call of the function when the clock reaches now + milliseconds.
  void TriggerCallback(int milliseconds, void (*callback)(void*), void* data) override;
  // The script's clock, in milliseconds from the start of the session.
  int32_t GetClock() override { return now_; }

  // The time of the earliest due timer or callback; false when none is armed.
  bool NextDue(int32_t& due) const;
  // Moves the clock to the time, firing on the way, in order of their due times (the older
  // timer first on a tie), every timer and callback due at or before it; the clock reads each
  // one's due time while it fires. A time before the clock's leaves it where it is.
  void AdvanceTo(int32_t time);

private:
  friend class ScriptTimer;
  struct Callback {
    int32_t due;
    void (*function)(void*);
    void* data;
  };

  std::atomic<int32_t> now_{0};
  std::vector<ScriptTimer*> timers_;
  std::vector<Callback> callbacks_;
};
