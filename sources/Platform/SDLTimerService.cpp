#include "Platform/SDLTimerService.h"

#include "Foundation/NumberText.h"
#include "System/System.h"

SDLTimer::~SDLTimer() { Stop(); }

void SDLTimer::SetPeriod(float milliseconds) {
  // Whole milliseconds; a period beyond the integers saturates instead of being undefined.
  period_ = static_cast<float>(NumberText::TruncateToInt(milliseconds));
}

bool SDLTimer::Start() {
  if (period_ > 0.0f) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Starting a running timer re-arms it: the old SDL timer is removed first, so one timer
    // object never notifies from two SDL timers.
    if (timer_ != 0) {
      SDL_RemoveTimer(timer_);
      timer_ = 0;
    }
    running_ = true;
    timer_ = SDL_AddTimer(static_cast<Uint32>(period_.load()), Handler, this);
    if (timer_ == 0) {
      running_ = false;
    } else if (System* system = System::GetInstance()) {
      startTime_ = system->GetClock();
    }
  }
  return timer_ != 0;
}

void SDLTimer::Stop() {
  running_ = false;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (timer_ != 0) {
    SDL_RemoveTimer(timer_);
    timer_ = 0;
  }
}

Uint32 SDLTimer::Handler(Uint32 interval, void* data) {
  (void)interval;
  SDLTimer* timer = static_cast<SDLTimer*>(data);
  if (!timer->running_) {
    return 0;
  }
  std::lock_guard<std::recursive_mutex> guard(timer->lock_);
  // A Stop that won the race for the lock ends this SDL timer.
  if (!timer->running_) {
    return 0;
  }
  timer->SetChanged();
  timer->NotifyObservers(nullptr);
  if (!timer->running_) {
    return 0;
  }
  return static_cast<Uint32>(timer->period_.load());
}

namespace {
struct Callback {
  void (*function)(void*);
  void* data;
};

Uint32 RunOnce(Uint32, void* data) {
  Callback* callback = static_cast<Callback*>(data);
  callback->function(callback->data);
  delete callback;
  return 0;
}
} // namespace

void SDLTimerService::TriggerCallback(int milliseconds, void (*callback)(void*), void* data) {
  SDL_AddTimer(static_cast<Uint32>(milliseconds), RunOnce, new Callback{callback, data});
}
