// Periodic timers on SDL's timer thread. The handler reads the period after notifying, so an
// observer that changes the period during a notification changes the very next interval.
#pragma once

#include "System/Timer/Timer.h"

#include <SDL.h>
#include <atomic>
#include <mutex>

class SDLTimer : public I_Timer {
public:
  ~SDLTimer() override;
  void SetPeriod(float milliseconds) override;
  bool Start() override;
  void Stop() override;
  float GetPeriod() override { return period_; }

private:
  static Uint32 Handler(Uint32 interval, void* data);

  std::atomic<float> period_{-1.0f};
  SDL_TimerID timer_ = 0;
  int32_t startTime_ = 0;
  std::atomic<bool> running_{false};
  // Serialises handler calls with Start, Stop and destruction; recursive because an observer
  // may stop or restart the timer from inside its notification.
  std::recursive_mutex lock_;
};

class SDLTimerService : public TimerService {
public:
  I_Timer* CreateTimer() override { return new SDLTimer(); }
  void TriggerCallback(int milliseconds, void (*callback)(void*), void* data) override;
};
