// Press, release and key-repeat events of the event dispatcher, on a clock and a timer that
// the test moves.
#include "Controls/EventDispatcher.h"
#include "ControlsFixtures.h"
#include "Foundation/FourCC.h"
#include "System/Config.h"
#include "System/Process/EventPoster.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

void SetKey(const char* key, const char* value) {
  std::string argument = std::string(key) + "=" + value;
  char program[] = "test";
  char* argv[] = {program, argument.data()};
  Config::GetInstance()->ProcessArguments(2, argv);
}

class EventDispatcherTest : public ::testing::Test {
protected:
  void SetUp() override {
    System::Install(&clock_);
    TimerService::Install(&timers_);
  }
  void TearDown() override {
    dispatcher_.reset();
    TimerService::Install(nullptr);
    System::Install(nullptr);
  }
  EventDispatcher& Make(const char* delay, const char* repeat) {
    if (delay != nullptr) {
      SetKey("KEYDELAY", delay);
    }
    if (repeat != nullptr) {
      SetKey("KEYREPEAT", repeat);
    }
    dispatcher_ = std::make_unique<EventDispatcher>();
    dispatcher_->SetWindow(&window_);
    return *dispatcher_;
  }
  // The times of the events of one type and button.
  std::vector<int32_t> Times(int32_t type, int32_t button) const {
    std::vector<int32_t> times;
    for (const WindowEvent& event : window_.events) {
      if (event.type == type && event.button == button) {
        times.push_back(event.time);
      }
    }
    return times;
  }
  ManualTimer& Timer() { return *timers_.last; }

  FakeSystem clock_;
  ManualTimerService timers_{clock_};
  RecordingWindow window_;
  std::unique_ptr<EventDispatcher> dispatcher_;
};

} // namespace

TEST_F(EventDispatcherTest, DefaultsAreHalfASecondAndThirtyMilliseconds) {
  if (Config::GetInstance()->GetValue("KEYDELAY") != nullptr ||
      Config::GetInstance()->GetValue("KEYREPEAT") != nullptr) {
    GTEST_SKIP() << "another test in this process set the keys";
  }
  EventDispatcher& dispatcher = Make(nullptr, nullptr);
  EXPECT_EQ(dispatcher.GetKeyDelay(), 500);
  EXPECT_EQ(dispatcher.GetKeyRepeat(), 30);
}

TEST_F(EventDispatcherTest, HeldRightRepeatsAfterTheDelayThenEveryInterval) {
  EventDispatcher& dispatcher = Make("500", "30");
  dispatcher.Execute(FourCC("EVRT"), 1.0f);
  Timer().AdvanceTo(1000);
  dispatcher.Execute(FourCC("EVRT"), 0.0f);
  Timer().AdvanceTo(2000);
  std::vector<int32_t> expected = {0};
  for (int32_t t = 500; t <= 1000; t += 30) {
    expected.push_back(t);
  }
  EXPECT_EQ(Times(KEY_PRESSED, 2), expected);
  EXPECT_EQ(Times(KEY_RELEASED, 2), std::vector<int32_t>{1000});
  EXPECT_EQ(window_.events.back().type, KEY_RELEASED);
  EXPECT_FALSE(Timer().IsRunning());
  EXPECT_EQ(dispatcher.GetHeldKeys(), 0u);
}

TEST_F(EventDispatcherTest, ConfiguredDelayAndRepeat) {
  EventDispatcher& dispatcher = Make("250", "60");
  dispatcher.Execute(FourCC("EVDN"), 1.0f);
  Timer().AdvanceTo(500);
  EXPECT_EQ(Times(KEY_PRESSED, 1), (std::vector<int32_t>{0, 250, 310, 370, 430, 490}));
}

// Values the timer's float period could not carry back to an integer are held at a minute,
// negative ones at 0.
TEST_F(EventDispatcherTest, OutOfRangeDelaysAreHeldWithinAMinute) {
  struct {
    const char* delay;
    const char* repeat;
    int heldDelay;
    int heldRepeat;
  } cases[] = {
      {"2147483647", "99999999999", 60000, 60000},
      {"-2147483648", "-5", 0, 0},
      {"60000", "0", 60000, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.delay);
    EventDispatcher& dispatcher = Make(c.delay, c.repeat);
    EXPECT_EQ(dispatcher.GetKeyDelay(), c.heldDelay);
    EXPECT_EQ(dispatcher.GetKeyRepeat(), c.heldRepeat);
  }
}

TEST_F(EventDispatcherTest, RepeatOfZeroRepeatsOnceAfterTheDelay) {
  EventDispatcher& dispatcher = Make("500", "0");
  dispatcher.Execute(FourCC("EVLF"), 1.0f);
  Timer().AdvanceTo(3000);
  EXPECT_EQ(Times(KEY_PRESSED, 0), (std::vector<int32_t>{0, 500}));
}

TEST_F(EventDispatcherTest, ButtonsOtherThanDirectionsNeverRepeat) {
  EventDispatcher& dispatcher = Make("500", "30");
  const char* const ids[] = {"EVA_", "EVB_", "EVLS", "EVRS", "EVST"};
  const int indexes[] = {6, 5, 4, 7, 8};
  for (int i = 0; i < 5; i++) {
    window_.events.clear();
    uint32_t id = FourCC("EVA_");
    std::memcpy(&id, ids[i], 4);
    dispatcher.Execute(id, 1.0f);
    EXPECT_FALSE(Timer().IsRunning());
    Timer().AdvanceTo(clock_.now + 1000);
    dispatcher.Execute(id, 0.0f);
    ASSERT_EQ(window_.events.size(), 2u) << ids[i];
    EXPECT_EQ(window_.events[0].type, KEY_PRESSED);
    EXPECT_EQ(window_.events[0].button, indexes[i]);
    EXPECT_EQ(window_.events[1].type, KEY_RELEASED);
    EXPECT_EQ(window_.events[1].button, indexes[i]);
  }
}

TEST_F(EventDispatcherTest, HeldDirectionsRepeatInIndexOrder) {
  EventDispatcher& dispatcher = Make("500", "30");
  dispatcher.Execute(FourCC("EVUP"), 1.0f);
  dispatcher.Execute(FourCC("EVRT"), 1.0f);
  dispatcher.Execute(FourCC("EVLF"), 1.0f);
  window_.events.clear();
  Timer().AdvanceTo(530);
  ASSERT_EQ(window_.events.size(), 6u);
  const int order[] = {0, 2, 3, 0, 2, 3};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(window_.events[i].button, order[i]);
    EXPECT_EQ(window_.events[i].type, KEY_PRESSED);
  }
  EXPECT_EQ(dispatcher.GetHeldKeys(), (1u << 0) | (1u << 2) | (1u << 3));
}

TEST_F(EventDispatcherTest, HalfIsARelease) {
  EventDispatcher& dispatcher = Make("500", "30");
  dispatcher.Execute(FourCC("EVA_"), 1.0f);
  dispatcher.Execute(FourCC("EVA_"), 0.5f);
  ASSERT_EQ(window_.events.size(), 2u);
  EXPECT_EQ(window_.events[1].type, KEY_RELEASED);
  EXPECT_EQ(dispatcher.GetHeldKeys(), 0u);
}

TEST_F(EventDispatcherTest, EventsBeforeTheWindowAreDroppedAndDoNotStickAKey) {
  SetKey("KEYDELAY", "500");
  SetKey("KEYREPEAT", "30");
  EventDispatcher dispatcher;
  dispatcher.Execute(FourCC("EVRT"), 1.0f);
  EXPECT_EQ(dispatcher.GetHeldKeys(), 0u);
  dispatcher.SetWindow(&window_);
  // The release of a key whose press was dropped must not mark it as held.
  dispatcher.Execute(FourCC("EVRT"), 0.0f);
  EXPECT_EQ(dispatcher.GetHeldKeys(), 0u);
  Timer().AdvanceTo(2000);
  EXPECT_EQ(Times(KEY_PRESSED, 2).size(), 0u);
}

TEST_F(EventDispatcherTest, UnknownCommandsCountAsLeft) {
  EXPECT_EQ(EventDispatcher::KeyIndex(FourCC("ZZZZ")), 0);
  EXPECT_EQ(EventDispatcher::KeyIndex(FourCC("EVST")), 8);
}

namespace {

// Keeps what is posted; the test plays the event loop.
class QueuePoster : public EventPoster {
public:
  bool Post(I_PostedEventTarget& target, int32_t code) override {
    (void)code;
    if (full) {
      return false;
    }
    posted.push_back(&target);
    return true;
  }
  void RunLoop() {
    std::vector<I_PostedEventTarget*> targets;
    targets.swap(posted);
    for (I_PostedEventTarget* target : targets) {
      target->OnPostedEvent(0);
    }
  }
  std::vector<I_PostedEventTarget*> posted;
  // The loop's queue takes nothing.
  bool full = false;
};

} // namespace

// With an event loop, the timer's notification only posts: the presses are made when the
// loop hands the event back, from the keys held then, and repeats that piled up count once.
TEST_F(EventDispatcherTest, RepeatsArePostedToTheLoopAndSentForTheKeysStillHeld) {
  QueuePoster poster;
  EventPoster::Install(&poster);
  EventDispatcher& dispatcher = Make("500", "30");
  dispatcher.Execute(FourCC("EVRT"), 1.0f);
  ASSERT_EQ(window_.events.size(), 1u);

  Timer().AdvanceTo(560); // notifications at 500, 530 and 560, the loop busy meanwhile
  EXPECT_EQ(window_.events.size(), 1u);
  EXPECT_EQ(poster.posted.size(), 1u);
  EXPECT_EQ(Timer().GetPeriod(), 30.0f); // the interval is set on the timer's own thread
  poster.RunLoop();
  EXPECT_EQ(Times(KEY_PRESSED, 2), (std::vector<int32_t>{0, 560}));

  // A repeat posted before the release reaches the loop after it: nothing is sent.
  Timer().AdvanceTo(590);
  dispatcher.Execute(FourCC("EVRT"), 0.0f);
  poster.RunLoop();
  EXPECT_EQ(Times(KEY_PRESSED, 2), (std::vector<int32_t>{0, 560}));
  EXPECT_EQ(window_.events.back().type, KEY_RELEASED);
  EventPoster::Install(nullptr);
}

// A repeat that the loop's queue cannot take is never sent from the timer's thread: it is
// skipped, and the next interval posts again.
TEST_F(EventDispatcherTest, ARepeatTheLoopCannotTakeIsSkippedNotSentFromTheTimer) {
  QueuePoster poster;
  EventPoster::Install(&poster);
  EventDispatcher& dispatcher = Make("500", "30");
  dispatcher.Execute(FourCC("EVRT"), 1.0f);
  poster.full = true;
  Timer().AdvanceTo(530);
  EXPECT_EQ(window_.events.size(), 1u);
  EXPECT_TRUE(poster.posted.empty());
  poster.full = false;
  Timer().AdvanceTo(560);
  ASSERT_EQ(poster.posted.size(), 1u);
  poster.RunLoop();
  EXPECT_EQ(Times(KEY_PRESSED, 2), (std::vector<int32_t>{0, 560}));
  EventPoster::Install(nullptr);
}
