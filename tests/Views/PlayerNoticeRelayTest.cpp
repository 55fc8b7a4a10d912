// The player's notices reach the window on the main thread: notified on another thread, the
// relay only posts; the main thread's delivery hands them on, merged, in order.
#include "Views/PlayerNoticeRelay.h"
#include "Player/PlayerNotice.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Keeps what is posted; the test's thread plays the event loop.
class QueuePoster : public EventPoster {
public:
  bool Post(I_PostedEventTarget& target, int32_t code) override {
    if (full) {
      return false;
    }
    posted.push_back(&target);
    codes.push_back(code);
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
  std::vector<int32_t> codes;
  // The loop's queue takes nothing.
  bool full = false;
};

struct Recorder : I_Observer {
  void Update(Observable& subject, void* data) override {
    (void)subject;
    const PlayerNotice* notice = static_cast<const PlayerNotice*>(data);
    events.push_back(notice->event);
    types.push_back(notice->type);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<int> events;
  std::vector<uint32_t> types;
  std::vector<std::thread::id> threads;
};

// Stands for the player: notifies as the player does.
struct FakePlayer : Observable {
  void Tell(int event) {
    PlayerNotice notice;
    notice.event = event;
    SetChanged();
    NotifyObservers(&notice);
  }
};

class PlayerNoticeRelayTest : public ::testing::Test {
protected:
  void SetUp() override { EventPoster::Install(&poster); }
  void TearDown() override { EventPoster::Install(nullptr); }
  QueuePoster poster;
  FakePlayer player;
  Recorder window;
};

} // namespace

TEST_F(PlayerNoticeRelayTest, TicksOfTheRenderThreadReachTheWindowOnTheMainThreadOnly) {
  PlayerNoticeRelay relay(player);
  relay.AddObserver(window);
  std::thread render([this] {
    player.Tell(PET_START);
    for (int tick = 0; tick < 500; tick++) {
      player.Tell(PET_UPDATE);
    }
  });
  render.join();
  // Nothing was handed on on the render thread, and one event waits for the loop.
  EXPECT_TRUE(window.events.empty());
  ASSERT_EQ(poster.posted.size(), 1u);
  EXPECT_EQ(poster.posted[0], &relay);

  poster.RunLoop();
  EXPECT_EQ(window.events, (std::vector<int>{PET_START, PET_UPDATE}));
  for (size_t i = 0; i < window.events.size(); i++) {
    EXPECT_EQ(window.types[i], PlayerNotice::kViewMessageType);
    EXPECT_EQ(window.threads[i], std::this_thread::get_id());
  }
  // Once delivered, the next notice posts again.
  player.Tell(PET_UPDATE);
  EXPECT_EQ(poster.posted.size(), 1u);
  poster.RunLoop();
  EXPECT_EQ(window.events.back(), PET_UPDATE);
  EXPECT_EQ(window.events.size(), 3u);
}

TEST_F(PlayerNoticeRelayTest, MergedNoticesEndInThePlayersLatestState) {
  struct Case {
    std::vector<int> told;
    std::vector<int> delivered;
  } cases[] = {
      {{PET_UPDATE, PET_UPDATE}, {PET_UPDATE}},
      {{PET_START, PET_UPDATE, PET_UPDATE}, {PET_START, PET_UPDATE}},
      {{PET_START, PET_UPDATE, PET_STOP}, {PET_START, PET_UPDATE, PET_STOP}},
      {{PET_UPDATE, PET_STOP, PET_START, PET_UPDATE}, {PET_STOP, PET_START, PET_UPDATE}},
      {{PET_STOP, PET_START, PET_STOP}, {PET_START, PET_STOP}},
      {{PET_STOP}, {PET_STOP}},
  };
  for (const Case& c : cases) {
    PlayerNoticeRelay relay(player);
    Recorder recorder;
    relay.AddObserver(recorder);
    for (int event : c.told) {
      player.Tell(event);
    }
    EXPECT_TRUE(recorder.events.empty());
    poster.RunLoop();
    EXPECT_EQ(recorder.events, c.delivered) << "case of " << c.told.size() << " notices";
  }
}

TEST_F(PlayerNoticeRelayTest, WithoutAnEventLoopNoticesAreHandedOnAtOnce) {
  EventPoster::Install(nullptr);
  PlayerNoticeRelay relay(player);
  relay.AddObserver(window);
  player.Tell(PET_START);
  player.Tell(PET_UPDATE);
  EXPECT_EQ(window.events, (std::vector<int>{PET_START, PET_UPDATE}));
}

// With a loop whose queue takes nothing, the notifying thread still delivers nothing; the
// notices wait for the next one that gets through.
TEST_F(PlayerNoticeRelayTest, NoticesTheLoopCannotTakeWaitForTheNextEvent) {
  PlayerNoticeRelay relay(player);
  relay.AddObserver(window);
  poster.full = true;
  player.Tell(PET_START);
  player.Tell(PET_UPDATE);
  EXPECT_TRUE(window.events.empty());
  EXPECT_TRUE(poster.posted.empty());
  poster.full = false;
  player.Tell(PET_UPDATE);
  ASSERT_EQ(poster.posted.size(), 1u);
  poster.RunLoop();
  EXPECT_EQ(window.events, (std::vector<int>{PET_START, PET_UPDATE}));
}

TEST_F(PlayerNoticeRelayTest, ARelayThatIsGoneNoLongerObservesThePlayer) {
  {
    PlayerNoticeRelay relay(player);
    EXPECT_EQ(player.CountObservers(), 1);
  }
  EXPECT_EQ(player.CountObservers(), 0);
}
