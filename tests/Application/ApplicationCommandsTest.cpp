// The application-wide commands: tempo tap and nudges, and the queue command bound to
// "/sequencer/current/all/queue" (TSQR) with the real player: a project folder opened
// through the loader, the player on a pulled output, the command given as the control node's
// trigger gives it, at the row of the views' song cursor.
#include "Application/ApplicationCommandDispatcher.h"
#include "Audio/Audio.h"
#include "Audio/PlayerMixer.h"
#include "Audio/PulledAudioOut.h"
#include "Foundation/FourCC.h"
#include "Player/Player.h"
#include "Player/SampleEngine.h"
#include "ProjectFixtures.h"
#include "System/Config.h"
#include "System/System.h"
#include "Views/ViewContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

class QueueCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    char program[] = "test";
    char render[] = "RENDER=NONE";
    char* arguments[] = {program, render};
    Config::GetInstance()->ProcessArguments(2, arguments);
    previousAudio = Audio::GetInstance();
    audio = std::make_unique<Audio>(AudioSettings{});
    out = new PulledAudioOut();
    audio->Insert(out);
    Audio::Install(audio.get());
    SampleEngine::Install().ResetAll();
    ASSERT_TRUE(fixtures::WriteProjectFolder(
        folder.Path(), {{"saw.wav", fixtures::Saw(8000, 90, 9000), 1, 44100, 16}}));
    project = fixtures::OpenProject(folder.Path());
    ASSERT_NE(project, nullptr);
    // Channel 0: rows 0, 1 and 2. Channel 1: row 0 only. Channel 2: row 2 only. The others
    // are empty.
    fixtures::SongWriter song(*project);
    song.Param(0, "loopmode", "loop");
    song.Cell(0, 0, 0).Cell(1, 0, 1).Cell(2, 0, 2).Cell(0, 1, 3).Cell(2, 2, 4);
    for (int chain = 0; chain < 5; chain++) {
      song.ChainRow(chain, 0, chain);
      for (int step = 0; step < 16; step += 4) {
        song.Step(chain, step, 48 + chain * 2 + step, 0);
      }
    }
    context = std::make_unique<ViewContext>(project.get(), project->GetSong());
    player = Player::GetInstance();
    player->SetSequencerMode(Player::SM_SONG);
    ASSERT_TRUE(player->Init(project.get()));
    opened = true;
    commands.Init(project.get(), context.get());
  }

  void TearDown() override {
    commands.Close();
    if (opened) {
      // The player outlives the test: back to song mode with every queue cleared (a stopped
      // song-mode start clears them), then stopped.
      player->Stop();
      player->SetSequencerMode(Player::SM_SONG);
      player->OnSongStartButton(0, 0, 7, false, false);
      player->Stop();
      player->Close();
    }
    fixtures::CloseProject(project);
    Audio::Install(previousAudio);
  }

  void Press() { commands.Execute(FourCC("TSQR"), 1.0f); }

  void Ticks(int count) {
    for (int i = 0; i < count; i++) {
      out->RenderTick();
    }
  }

  fixtures::TempFolder folder{"velmora-queue"};
  Audio* previousAudio = nullptr;
  std::unique_ptr<Audio> audio;
  PulledAudioOut* out = nullptr;
  std::unique_ptr<Project> project;
  std::unique_ptr<ViewContext> context;
  Player* player = nullptr;
  bool opened = false;
  ApplicationCommandDispatcher& commands = *ApplicationCommandDispatcher::GetInstance();
};

TEST_F(QueueCommandTest, AStoppedPlayerSwitchesToLiveAndStartsTheChannelsAtTheCursorRow) {
  commands.Execute(FourCC("TSQR"), 0.5f); // a release does nothing
  EXPECT_EQ(player->GetSequencerMode(), Player::SM_SONG);
  EXPECT_FALSE(player->IsRunning());

  Press();
  EXPECT_EQ(player->GetSequencerMode(), Player::SM_LIVE);
  EXPECT_TRUE(player->IsRunning());
  EXPECT_EQ(player->GetPlayMode(), Player::PM_LIVE);
  EXPECT_EQ(context->play.playMode, Player::PM_LIVE);
  // Row 0 holds chains on channels 0 and 1: they start at once; channel 2 is empty there.
  EXPECT_TRUE(player->IsChannelPlaying(0));
  EXPECT_TRUE(player->IsChannelPlaying(1));
  for (int channel = 2; channel < 8; channel++) {
    EXPECT_FALSE(player->IsChannelPlaying(channel)) << "channel " << channel;
  }
  for (int channel = 0; channel < 8; channel++) {
    EXPECT_EQ(player->GetQueueState(channel), Player::QS_NONE) << "channel " << channel;
  }
  EXPECT_EQ(context->play.chainPlayed[0], 0);
  EXPECT_EQ(context->play.chainPlayed[1], 3);
  Ticks(1);
  EXPECT_TRUE(out->HasSound());
}

TEST_F(QueueCommandTest, ARunningPlayerQueuesAtChainEndThenAtPhraseEnd) {
  Press(); // starts channels 0 and 1 at row 0
  Ticks(10);
  context->songCursorRow = 2;
  Press();
  // Channel 0 and 2 hold chains at row 2; channel 1 is empty there and is queued at the top
  // of the block above (row 0); the empty channels stay unqueued.
  EXPECT_EQ(player->GetQueueState(0), Player::QS_START_AT_CHAIN_END);
  EXPECT_EQ(player->GetQueuedRow(0), 2);
  EXPECT_EQ(player->GetQueueState(1), Player::QS_START_AT_CHAIN_END);
  EXPECT_EQ(player->GetQueuedRow(1), 0);
  EXPECT_EQ(player->GetQueueState(2), Player::QS_START_AT_CHAIN_END);
  EXPECT_EQ(player->GetQueuedRow(2), 2);
  for (int channel = 3; channel < 8; channel++) {
    EXPECT_EQ(player->GetQueueState(channel), Player::QS_NONE) << "channel " << channel;
  }
  Press(); // the same row again: at the end of the phrase
  EXPECT_EQ(player->GetQueueState(0), Player::QS_START_AT_PHRASE_END);
  EXPECT_EQ(player->GetQueueState(2), Player::QS_START_AT_PHRASE_END);
  EXPECT_EQ(player->GetQueuedChainRow(0), 0);
  EXPECT_TRUE(player->IsRunning());

  // The one-phrase chain of row 0 ends after 16 steps of 6 ticks: channel 0 then plays row 2
  // and channel 1 row 0 again, each taken at its phrase end.
  for (int tick = 10; tick < 16 * 6 + 1 && player->GetQueueState(0) != Player::QS_NONE; tick++) {
    Ticks(1);
  }
  EXPECT_EQ(player->GetQueueState(0), Player::QS_NONE);
  EXPECT_EQ(context->play.songPlayRow[0], 2);
  EXPECT_EQ(context->play.chainPlayed[0], 2);
  EXPECT_EQ(player->GetQueueState(1), Player::QS_NONE);
  EXPECT_EQ(context->play.songPlayRow[1], 0);
  // Channel 2 was silent: it starts when a playing channel next reaches the end of its chain.
  EXPECT_FALSE(player->IsChannelPlaying(2));
  EXPECT_EQ(player->GetQueueState(2), Player::QS_START_AT_PHRASE_END);
  for (int tick = 0; tick < 16 * 6 + 1 && !player->IsChannelPlaying(2); tick++) {
    Ticks(1);
  }
  EXPECT_TRUE(player->IsChannelPlaying(2));
  EXPECT_EQ(player->GetQueueState(2), Player::QS_NONE);
  EXPECT_EQ(context->play.songPlayRow[2], 2);
  EXPECT_EQ(context->play.chainPlayed[2], 4);
}

TEST_F(QueueCommandTest, ASongPlayingInSongModeGoesOnInLiveModeWithTheQueue) {
  player->OnSongStartButton(0, 0, 7, false, false); // START in the song view
  ASSERT_TRUE(player->IsRunning());
  ASSERT_EQ(player->GetPlayMode(), Player::PM_SONG);
  Ticks(5);
  context->songCursorRow = 2;
  Press();
  EXPECT_TRUE(player->IsRunning());
  EXPECT_EQ(player->GetSequencerMode(), Player::SM_LIVE);
  EXPECT_EQ(player->GetPlayMode(), Player::PM_LIVE);
  EXPECT_EQ(context->play.playMode, Player::PM_LIVE);
  EXPECT_EQ(player->GetQueueState(0), Player::QS_START_AT_CHAIN_END);
  EXPECT_EQ(player->GetQueueState(2), Player::QS_START_AT_CHAIN_END);
}

TEST_F(QueueCommandTest, WithoutAProjectNothingHappens) {
  commands.Close();
  Press();
  EXPECT_EQ(player->GetSequencerMode(), Player::SM_SONG);
  EXPECT_FALSE(player->IsRunning());
}

TEST_F(QueueCommandTest, QueueRequestsWhileAnotherThreadRendersTicks) {
  // The render thread's part: ticks as fast as they come, each under the mixing lock, while
  // the main thread queues, moves the cursor and stops. Nothing may deadlock, and under the
  // thread sanitizer nothing may race.
  std::atomic<bool> done{false};
  std::atomic<long> ticks{0};
  std::thread render([&] {
    while (!done.load()) {
      out->RenderTick();
      ticks.fetch_add(1);
    }
  });
  for (int round = 0; round <= 40; round++) {
    context->songCursorRow = round % 3;
    Press();
    if (round % 10 == 9) {
      player->Stop();
    }
  }
  const long before = ticks.load();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ticks.load() < before + 20 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_GE(ticks.load(), before + 20) << "the ticks stopped";
  done = true;
  render.join();
  EXPECT_EQ(player->GetSequencerMode(), Player::SM_LIVE);
  EXPECT_TRUE(player->IsRunning()); // the last rounds after the last stop started it again
}

} // namespace

TEST(ApplicationCommandDispatcher, ActsOnPressesWhileAProjectIsOpen) {
  struct SetClock : System {
    int32_t GetClock() override { return now; }
    int32_t GetBatteryLevel() override { return -1; }
    void* Malloc(size_t size) override { return std::malloc(size); }
    void Free(void* pointer) override { std::free(pointer); }
    void Memset(void* pointer, int value, size_t size) override {
      std::memset(pointer, value, size);
    }
    void* Memcpy(void* destination, const void* source, size_t size) override {
      return std::memcpy(destination, source, size);
    }
    void PostQuitMessage() override {}
    int32_t now = 0;
  } clock;
  System* previous = System::GetInstance();
  System::Install(&clock);
  {
    ApplicationCommandDispatcher& commands = *ApplicationCommandDispatcher::GetInstance();
    // Without a project nothing happens (and nothing breaks).
    commands.Execute(FourCC("TSQR"), 1.0f);
    commands.Execute(FourCC("TTAP"), 1.0f);
    commands.OnNudgeUp();

    Project project;
    commands.Init(&project);
    commands.OnNudgeUp();
    commands.OnNudgeUp();
    commands.OnNudgeDown();
    EXPECT_EQ(project.GetTempoNudge(), 3);
    int tempo = project.GetTempo();
    // A release taps nothing; taps every 500 ms reach the project's tap tempo.
    commands.Execute(FourCC("TTAP"), 0.5f);
    for (int tap = 0; tap < 4; tap++) {
      clock.now = 1000 + tap * 500;
      commands.Execute(FourCC("TTAP"), 1.0f);
    }
    EXPECT_NE(project.GetTempo(), tempo);
    commands.Close();
    EXPECT_EQ(commands.GetProject(), nullptr);
  }
  System::Install(previous);
}
