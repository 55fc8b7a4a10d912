/*
 * Measures time as the difference from a reading taken at construction, using the System clock or,
 * without one, the steady clock.
 */
#include "System/System.h"
#include "System/Timer/Timer.h"

#include <chrono>
#include <thread>

namespace {
int32_t Clock() {
  System* system = System::GetInstance();
  if (system != nullptr) {
    return system->GetClock();
  }
  using namespace std::chrono;
  return static_cast<int32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

TimeService::TimeService() : startTime_(Clock()) {}

// Both readings must come from the same clock, as their zero points differ; 1500 ms gives 1.5.
double TimeService::GetTime() { return (Clock() - startTime_) * 0.001; }

void TimeService::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
