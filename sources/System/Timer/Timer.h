// Periodic timers that notify their observers, the factory that makes them, and the time
// service. Timer notifications arrive on the platform's timer thread.
#pragma once

#include "Foundation/Observable.h"
#include "Foundation/T_Factory.h"
#include "Foundation/T_Singleton.h"

#include <cstdint>

class I_Timer : public Observable {
public:
  ~I_Timer() override = default;
  // Milliseconds, truncated to whole milliseconds; a running timer takes the new period at
  // its next interval.
  virtual void SetPeriod(float milliseconds) = 0;
  // Arms the timer when the period is positive; answers whether a timer is running.
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual float GetPeriod() = 0;
};

class TimerService : public T_Factory<TimerService> {
public:
  virtual ~TimerService() = default;
  // The caller owns the timer.
  virtual I_Timer* CreateTimer() = 0;
  virtual void TriggerCallback(int milliseconds, void (*callback)(void*), void* data) = 0;
  // Milliseconds on the clock the timers count on. By default the system clock; during a
  // scripted session the script's own clock, which moves only as the script says.
  virtual int32_t GetClock();

  // The installed service's clock, or the system clock without a service (0 without
  // either). Key repeat, blinks, status timeouts and the tap tempo read this clock, so that a
  // scripted session gives the same screens on a loaded machine as on an idle one. Any
  // thread.
  static int32_t Clock();
};

class TimeService : public T_Singleton<TimeService> {
public:
  TimeService();
  // Seconds since the service was built.
  double GetTime();
  void Sleep(int milliseconds);

private:
  int32_t startTime_;
};
