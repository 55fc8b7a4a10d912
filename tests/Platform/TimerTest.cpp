/*
 * Checks the repeating timers of the SDL timer service against the real clock. A timer needs a
 * period before it will start; a Stamps observer then records each notification, and the tests
 * wait until enough have come. SDL runs timer callbacks on a thread of its own, so the recorded
 * times are kept under a mutex. Time limits are loose enough for a busy machine, and SDL's timer
 * part is started once for all the tests.
 */
#include "Platform/SDLTimerService.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct SDLTimers : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }
};

// Records when each notification arrived; optionally changes the period on the first one.
struct Stamps : I_Observer {
  void Update(Observable& subject, void*) override {
    // Held during SetPeriod as well, so SetPeriod must not notify at once: the mutex is not
    // recursive and the thread would block on itself.
    std::lock_guard<std::mutex> guard(lock);
    times.push_back(Clock::now());
    if (times.size() == 1 && newPeriod > 0) {
      static_cast<I_Timer&>(subject).SetPeriod(newPeriod);
    }
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(lock);
    return times.size();
  }
  // Takes the lock only inside Count, so notifications can get in between two polls.
  bool WaitFor(size_t count, int milliseconds) {
    auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Count() < count && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Count() >= count;
  }
  std::mutex lock;
  std::vector<Clock::time_point> times;
  // Zero leaves the period alone. Set it before the timer starts, as it is read during
  // notifications.
  float newPeriod = 0;
};

TEST_F(SDLTimers, PeriodIsTruncatedAndAFreshTimerDoesNotStart) {
  SDLTimerService service;
  std::unique_ptr<I_Timer> timer(service.CreateTimer());
  // A fresh timer reports -1, and Start refuses until a period has been set.
  EXPECT_FLOAT_EQ(timer->GetPeriod(), -1.0f);
  EXPECT_FALSE(timer->Start());
  timer->SetPeriod(30.7f);
  // The fraction is cut off, not rounded: 30.7 gives 30 and not 31.
  EXPECT_FLOAT_EQ(timer->GetPeriod(), 30.0f);
}

TEST_F(SDLTimers, PeriodChangedDuringANotificationTakesEffectAtTheNextInterval) {
  SDLTimerService service;
  std::unique_ptr<I_Timer> timer(service.CreateTimer());
  Stamps stamps;
  stamps.newPeriod = 10;
  timer->AddObserver(stamps);
  timer->SetPeriod(300);
  auto start = Clock::now();
  ASSERT_TRUE(timer->Start());
  // The first of the six comes after about 300 ms and the others 10 ms apart, so about 350 ms in
  // all. With the old period it would take 1800 ms.
  ASSERT_TRUE(stamps.WaitFor(6, 5000));
  timer->Stop();
  auto first = stamps.times[0] - start;
  auto five = stamps.times[5] - stamps.times[0];
  // Leaves 20 ms for a timer that fires a little early.
  EXPECT_GE(first, std::chrono::milliseconds(280));
  // Five more intervals of 10 ms, not of 300 ms, with room for a loaded machine.
  EXPECT_LT(five, std::chrono::milliseconds(300));
}

TEST_F(SDLTimers, StopEndsNotificationsAndStartRearms) {
  SDLTimerService service;
  std::unique_ptr<I_Timer> timer(service.CreateTimer());
  Stamps stamps;
  timer->AddObserver(stamps);
  timer->SetPeriod(5);
  ASSERT_TRUE(timer->Start());
  ASSERT_TRUE(stamps.WaitFor(2, 2000));
  timer->Stop();
  size_t stopped = stamps.Count();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  // Allows one notification that was already under way when Stop was called. A timer still running
  // at 5 ms would add about eight in this time.
  EXPECT_LE(stamps.Count(), stopped + 1);
  ASSERT_TRUE(timer->Start());
  EXPECT_TRUE(stamps.WaitFor(stopped + 3, 2000));
  // Starting a running timer re-arms it instead of adding a second source of notifications.
  ASSERT_TRUE(timer->Start());
  timer->Stop();
  size_t after = stamps.Count();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  // If the second Start had added another source, one Stop would leave it running and the count
  // would go on rising.
  EXPECT_LE(stamps.Count(), after + 1);
}

} // namespace
