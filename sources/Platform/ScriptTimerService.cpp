// The timers of a scripted session. Main thread.
#include "Platform/ScriptTimerService.h"

#include <algorithm>

ScriptTimer::ScriptTimer(ScriptTimerService& service) : service_(service) {
  service_.timers_.push_back(this);
}

ScriptTimer::~ScriptTimer() {
  auto& timers = service_.timers_;
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void ScriptTimer::SetPeriod(float milliseconds) { period_ = static_cast<int>(milliseconds); }

bool ScriptTimer::Start() {
  if (period_ > 0) {
    // A running timer is re-armed, as the SDL timer is.
    running_ = true;
    due_ = service_.GetClock() + period_;
  }
  return running_;
}

void ScriptTimer::Stop() { running_ = false; }

void ScriptTimer::Fire() {
  SetChanged();
  NotifyObservers(nullptr);
  // An observer may have stopped or restarted the timer; a restart set its own due time.
  if (!running_ || due_ > service_.GetClock()) {
    return;
  }
  if (period_ <= 0) {
    running_ = false;
    return;
  }
  due_ += period_;
}

ScriptTimerService::~ScriptTimerService() {
  // Timers that outlive the service no longer reach it.
  for (ScriptTimer* timer : timers_) {
    timer->running_ = false;
  }
}

I_Timer* ScriptTimerService::CreateTimer() { return new ScriptTimer(*this); }

void ScriptTimerService::TriggerCallback(int milliseconds, void (*callback)(void*), void* data) {
  callbacks_.push_back(Callback{now_ + std::max(milliseconds, 0), callback, data});
}

bool ScriptTimerService::NextDue(int32_t& due) const {
  bool found = false;
  for (const ScriptTimer* timer : timers_) {
    if (timer->running_ && (!found || timer->due_ < due)) {
      due = timer->due_;
      found = true;
    }
  }
  for (const Callback& callback : callbacks_) {
    if (!found || callback.due < due) {
      due = callback.due;
      found = true;
    }
  }
  return found;
}

void ScriptTimerService::AdvanceTo(int32_t time) {
  int32_t due;
  while (NextDue(due) && due <= time) {
    if (due > now_) {
      now_ = due;
    }
    // The callbacks due now, then the first timer due now; the others next round, so that a
    // timer started or stopped by a notification is seen as it is then.
    auto callback = std::find_if(callbacks_.begin(), callbacks_.end(),
                                 [due](const Callback& c) { return c.due == due; });
    if (callback != callbacks_.end()) {
      Callback call = *callback;
      callbacks_.erase(callback);
      call.function(call.data);
      continue;
    }
    for (ScriptTimer* timer : timers_) {
      if (timer->running_ && timer->due_ == due) {
        timer->Fire();
        break;
      }
    }
  }
  if (time > now_) {
    now_ = time;
  }
}
