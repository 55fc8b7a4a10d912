// The timer factory's clock. Any thread.
#include "System/System.h"
#include "System/Timer/Timer.h"

// Both calls read the clock of the System instance and give 0 when there is none; Clock does so
// even without a service.
int32_t TimerService::GetClock() {
  System* system = System::GetInstance();
  return system != nullptr ? system->GetClock() : 0;
}

int32_t TimerService::Clock() {
  if (TimerService* service = TimerService::GetInstance()) {
    return service->GetClock();
  }
  System* system = System::GetInstance();
  return system != nullptr ? system->GetClock() : 0;
}
