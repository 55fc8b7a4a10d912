// The timers of a scripted session: they fire as the SDL timers do, but only when the
// script's clock is moved, and the clock reads each one's due time while it fires.
#include "Platform/ScriptTimerService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Observers note the script's clock at each notification, and the tests compare these notes with
// the due times expected from the periods. Only AdvanceTo moves the clock, so one call can fire
// several notifications before it returns. An observer may also change its timer's period from
// inside the notification. The observers are locals declared after the timers and so destroyed
// before them, which is why each test detaches them at its end.
struct Stamps : I_Observer {
  Stamps(ScriptTimerService& service, std::function<void(I_Timer&)> onFire = nullptr)
      : service_(service), onFire_(std::move(onFire)) {}
  void Update(Observable& subject, void* data) override {
    (void)data;
    // Read during the notification, this is the timer's due time, not the target given to
    // AdvanceTo.
    times.push_back(service_.GetClock());
    if (onFire_) {
      // The cast holds because a Stamps is attached to nothing but timers.
      onFire_(static_cast<I_Timer&>(subject));
    }
  }
  std::vector<int32_t> times;

private:
  ScriptTimerService& service_;
  std::function<void(I_Timer&)> onFire_;
};

} // namespace

TEST(ScriptTimer, FiresEveryPeriodFromTheStartAsTheClockMoves) {
  ScriptTimerService service;
  std::unique_ptr<I_Timer> timer(service.CreateTimer());
  Stamps stamps(service);
  timer->AddObserver(stamps);
  EXPECT_FALSE(timer->Start()); // no period yet: nothing is armed
  service.AdvanceTo(100);
  // The fraction is dropped, so the due times below step by 30, not 30.7.
  timer->SetPeriod(30.7f);
  EXPECT_EQ(timer->GetPeriod(), 30.0f);
  ASSERT_TRUE(timer->Start());
  // Nothing fires while the clock stands, whatever time passes on the machine's clock.
  EXPECT_TRUE(stamps.times.empty());
  int32_t due = 0;
  ASSERT_TRUE(service.NextDue(due));
  // Counted from the clock at Start: 100 + 30.
  EXPECT_EQ(due, 130);
  // The target itself is included: 100 + 4 * 30 = 220 still fires.
  service.AdvanceTo(220);
  EXPECT_EQ(stamps.times, (std::vector<int32_t>{130, 160, 190, 220}));
  EXPECT_EQ(service.GetClock(), 220);
  timer->Stop();
  service.AdvanceTo(400);
  EXPECT_EQ(stamps.times.size(), 4u);
  EXPECT_FALSE(service.NextDue(due));
  // Stop, then Start: armed again from the clock, with the current period.
  ASSERT_TRUE(timer->Start());
  // The clock stood at 400 on the restart, so the first firing is at 430; the old series would
  // have given 250, 280 and so on.
  service.AdvanceTo(430);
  EXPECT_EQ(stamps.times.back(), 430);
  timer->RemoveObserver(stamps);
}

TEST(ScriptTimer, APeriodChangedInANotificationTakesTheNextInterval) {
  ScriptTimerService service;
  std::unique_ptr<I_Timer> timer(service.CreateTimer());
  // Runs at every firing, but after the first it sets the period that already holds.
  Stamps stamps(service, [](I_Timer& fired) { fired.SetPeriod(30); });
  timer->AddObserver(stamps);
  timer->SetPeriod(500);
  timer->Start();
  service.AdvanceTo(600);
  // The new period counts from the firing that set it: 500 + 30 = 530. The next after 590 would be
  // 620, past the target.
  EXPECT_EQ(stamps.times, (std::vector<int32_t>{500, 530, 560, 590}));
  timer->RemoveObserver(stamps);
}

TEST(ScriptTimer, APeriodOfZeroEndsTheTimerAfterItsNotification) {
  ScriptTimerService service;
  std::unique_ptr<I_Timer> timer(service.CreateTimer());
  Stamps stamps(service, [](I_Timer& fired) { fired.SetPeriod(0); });
  timer->AddObserver(stamps);
  timer->SetPeriod(500);
  timer->Start();
  // Far enough for six firings, had the period stayed at 500.
  service.AdvanceTo(3000);
  EXPECT_EQ(stamps.times, (std::vector<int32_t>{500}));
  timer->RemoveObserver(stamps);
}

TEST(ScriptTimer, TimersAndCallbacksFireInTheOrderOfTheirDueTimes) {
  ScriptTimerService service;
  std::vector<std::pair<char, int32_t>> order;
  struct Named : I_Observer {
    Named(char n, ScriptTimerService& s, std::vector<std::pair<char, int32_t>>& o)
        : name(n), service(s), order(o) {}
    void Update(Observable&, void*) override { Record(); }
    void Record() { order.push_back({name, service.GetClock()}); }
    char name;
    ScriptTimerService& service;
    std::vector<std::pair<char, int32_t>>& order;
  };
  std::unique_ptr<I_Timer> slow(service.CreateTimer());
  std::unique_ptr<I_Timer> fast(service.CreateTimer());
  Named a('a', service, order);
  Named b('b', service, order);
  slow->AddObserver(a);
  fast->AddObserver(b);
  slow->SetPeriod(50);
  fast->SetPeriod(20);
  slow->Start();
  fast->Start();
  Named c('c', service, order);
  // Set while the clock is at 0, so it is due at 45, between the firings of the fast timer at 40
  // and 60. It fires once, although the clock goes on to 100.
  service.TriggerCallback(
      45, [](void* data) { static_cast<Named*>(data)->Record(); }, &c);
  // Both timers are due at 100. The slow one, created and started first, is expected first.
  service.AdvanceTo(100);
  const std::vector<std::pair<char, int32_t>> expected = {
      {'b', 20}, {'b', 40}, {'c', 45}, {'a', 50}, {'b', 60}, {'b', 80}, {'a', 100}, {'b', 100}};
  EXPECT_EQ(order, expected);
  slow->RemoveObserver(a);
  fast->RemoveObserver(b);
}
