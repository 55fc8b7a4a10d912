// The whole program's real-time path: a project folder opened through the loader, the player
// initialised on the console's audio (DINGOOAudio, its SDL2 device driven by SDL's "disk"
// driver, which writes every byte the device received to a file, and the render thread the
// device paces), song playback started as START in the song view does, stopped after a
// number of ticks. The device's bytes must be the offline render of the same ticks: the
// pre-buffered silence and the ticks rendered before the start (silent), then the song,
// with underruns adding only whole device blocks of silence where the driver recorded them.
// Also: starting and stopping the output and closing and reopening projects, repeatedly,
// never deadlocks (a watchdog ends the program otherwise) and, under the sanitizer build,
// leaks nothing.
#include "Audio/Audio.h"
#include "Audio/AudioOut.h"
#include "Audio/PulledAudioOut.h"
#include "Midi/MidiService.h"
#include "Model/Project/ProjectLoader.h"
#include "Platform/DINGOOAudio.h"
#include "Platform/DINGOOAudioDriver.h"
#include "Platform/SDLProcessFactory.h"
#include "Player/Player.h"
#include "Player/PlayerNotice.h"
#include "Player/SampleEngine.h"
#include "ProjectFixtures.h"

#include "DeviceTestSupport.h"
#include "GraphFixture.h"
#include "RealTimeSong.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the ticks the output asks the graph for (render thread); the device's block notices
// (audio thread) are not ticks.
struct RenderTickCounter : AudioEventObserver {
  void OnNotify(const AudioEvent& event) override {
    if (event == AudioEvent::kRenderTick) {
      ticks.fetch_add(1, std::memory_order_relaxed);
    }
  }
  std::atomic<long> ticks{0};
};

// Counts the player's song ticks and remembers how many output ticks came before the first.
struct PlayerWatch : I_Observer {
  explicit PlayerWatch(const RenderTickCounter* counter_ = nullptr) : counter(counter_) {}
  void Update(Observable& subject, void* data) override {
    (void)subject;
    const auto* notice = static_cast<const PlayerNotice*>(data);
    if (notice == nullptr || notice->event != PET_UPDATE) {
      return;
    }
    if (songTicks.load(std::memory_order_relaxed) == 0 && counter != nullptr) {
      // The counter saw this tick already: it observes the output ahead of the graph.
      ticksBeforeSong.store(counter->ticks.load(std::memory_order_relaxed) - 1,
                            std::memory_order_relaxed);
    }
    songTicks.fetch_add(1, std::memory_order_relaxed);
  }
  const RenderTickCounter* counter;
  std::atomic<long> songTicks{0};
  std::atomic<long> ticksBeforeSong{-1};
};

// What the device run saw.
struct DeviceRun {
  int preBuffer = 0;
  int block = 0;            // bytes per device block
  long ticksBeforeSong = 0; // output ticks rendered before the song's first tick
  long songTicks = 0;
  long entriesTaken = 0;
  int underrunBlocks = 0;
  std::vector<devicetest::UnderrunRun> underruns;
  std::string received;
};

// The offline render of the same ticks.
struct OfflineRun {
  std::string before;            // the ticks before the song
  std::vector<std::string> song; // one entry per song tick
};

size_t LeadingZeros(const std::string& bytes) {
  size_t count = 0;
  while (count < bytes.size() && bytes[count] == 0) {
    count++;
  }
  return count;
}

class RealTimeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(realtimetest::WriteRealTimeSong(folder.Path()));
    audiotest::SetConfig("RENDER", "");
    previousFactory = SysProcessFactory::GetInstance();
    SysProcessFactory::Install(&threads);
    previousAudio = Audio::GetInstance();
    previousMidi = MidiService::GetInstance();
    MidiService::Install(&midi);
  }

  void TearDown() override {
    Audio::Install(previousAudio);
    MidiService::Install(previousMidi);
    SysProcessFactory::Install(previousFactory);
  }

  // START in the song view with the cursor on row 0.
  static void StartSongAsStartDoes(Player& player) {
    player.SetSequencerMode(Player::SM_SONG);
    player.OnSongStartButton(0, 0, 7, false, false);
  }

  // Opens the project on the device and lets at least `idleTicks` ticks pass (the output
  // runs from the opening on, the song stopped), plays the song until at least `songTicks`
  // ticks were rendered, stops it, lets the device take the song's last tick, then closes
  // the player.
  void PlayOnDevice(int preBuffer, int delay, long idleTicks, long songTicks, DeviceRun& run) {
    devicetest::DiskAudio disk(delay);
    DINGOOAudio audio(AudioSettings{"", "", 1024, preBuffer});
    audio.Init();
    Audio::Install(&audio);
    SDLAudioDriver* driver = audio.GetDriver();
    AudioOut* out = audio.GetFirst();
    RenderTickCounter counter;
    out->AddObserver(counter); // before the output starts: its observers must not change after
    SampleEngine::Install().ResetAll();
    std::unique_ptr<Project> project = fixtures::OpenProject(folder.Path());
    ASSERT_NE(project, nullptr);
    Player* player = Player::GetInstance();
    PlayerWatch watch(&counter);
    player->AddObserver(watch);
    {
      devicetest::Watchdog watchdog("playing the song on the device", 150);
      const bool opened = player->Init(project.get());
      EXPECT_TRUE(opened);
      if (opened) {
        EXPECT_TRUE(devicetest::WaitUntil([&] { return counter.ticks >= idleTicks; }, 60))
            << "output ticks " << counter.ticks;
        StartSongAsStartDoes(*player);
        EXPECT_TRUE(devicetest::WaitUntil([&] { return watch.songTicks >= songTicks; }, 60))
            << "song ticks " << watch.songTicks;
        player->Stop();
        run.songTicks = watch.songTicks;
        run.ticksBeforeSong = watch.ticksBeforeSong;
        // Eight ticks after the song's last one, every song byte has reached the device.
        const long needed = preBuffer + run.ticksBeforeSong + run.songTicks + 8;
        EXPECT_TRUE(devicetest::WaitUntil([&] { return driver->GetEntriesTaken() >= needed; }, 60))
            << "entries " << driver->GetEntriesTaken() << " of " << needed;
      }
      player->Close(); // stops the output and closes the device, which completes the file
    }
    player->RemoveObserver(watch);
    out->RemoveObserver(counter);
    EXPECT_FALSE(driver->IsPlaying());
    run.preBuffer = preBuffer;
    run.block = driver->GetBlockSize();
    run.entriesTaken = driver->GetEntriesTaken();
    run.underrunBlocks = driver->GetUnderrunCount();
    run.underruns = devicetest::UnderrunRuns(*driver);
    fixtures::CloseProject(project);
    run.received = disk.Received();
    Audio::Install(previousAudio);
  }

  // The same project freshly loaded on a pulled output: the silent ticks before the song,
  // then the song's ticks, one call each.
  void RenderOffline(long ticksBeforeSong, long songTicks, OfflineRun& run) {
    Audio offline(AudioSettings{});
    auto* pulled = new PulledAudioOut();
    offline.Insert(pulled);
    Audio::Install(&offline);
    audiotest::CaptureSink sink;
    pulled->SetSink(&sink);
    SampleEngine::Install().ResetAll();
    std::unique_ptr<Project> project = fixtures::OpenProject(folder.Path());
    ASSERT_NE(project, nullptr);
    Player* player = Player::GetInstance();
    ASSERT_TRUE(player->Init(project.get()));
    const auto take = [&sink](size_t from) {
      return std::string(reinterpret_cast<const char*>(sink.samples.data() + from),
                         (sink.samples.size() - from) * sizeof(int16_t));
    };
    for (long tick = 0; tick < ticksBeforeSong; tick++) {
      pulled->RenderTick();
    }
    run.before = take(0);
    StartSongAsStartDoes(*player);
    for (long tick = 0; tick < songTicks; tick++) {
      const size_t from = sink.samples.size();
      pulled->RenderTick();
      run.song.push_back(take(from));
    }
    player->Stop();
    player->Close();
    fixtures::CloseProject(project);
    Audio::Install(previousAudio);
  }

  void CheckDeviceStreamIsTheOfflineRender(int preBuffer, int delay, long idleTicks,
                                           long songTicks) {
    DeviceRun device;
    PlayOnDevice(preBuffer, delay, idleTicks, songTicks, device);
    if (HasFatalFailure() || HasFailure()) {
      return;
    }
    RecordProperty("underruns", device.underrunBlocks);
    RecordProperty("entries", static_cast<int>(device.entriesTaken));
    RecordProperty("ticks_before_song", static_cast<int>(device.ticksBeforeSong));
    ASSERT_EQ(device.block, 4096);
    ASSERT_GE(device.ticksBeforeSong, idleTicks);
    ASSERT_EQ(device.received.size() % device.block, 0u);

    OfflineRun offline;
    RenderOffline(device.ticksBeforeSong, device.songTicks, offline);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(offline.song.size(), static_cast<size_t>(device.songTicks));
    EXPECT_EQ(LeadingZeros(offline.before), offline.before.size()) << "ticks before the song";

    // Ring entry e (counted from 1) is pre-buffered silence up to the pre-buffer count, then
    // the output's ticks in order; an underrun run recorded after e entries plays its blocks
    // of silence right after entry e.
    const long firstSongEntry = device.preBuffer + device.ticksBeforeSong + 1;
    long blocksBeforeSong = 0;
    std::string expected;
    for (const devicetest::UnderrunRun& run : device.underruns) {
      if (run.entry < firstSongEntry) {
        blocksBeforeSong += run.blocks;
      }
    }
    for (long tick = 0; tick < device.songTicks; tick++) {
      expected += offline.song[tick];
      for (const devicetest::UnderrunRun& run : device.underruns) {
        if (run.entry == firstSongEntry + tick) {
          expected.append(static_cast<size_t>(run.blocks) * device.block, '\0');
        }
      }
    }
    const size_t expectedZeros = LeadingZeros(expected);
    ASSERT_LT(expectedZeros, expected.size()) << "the song is silent";

    // The song starts where the device's leading silence, less the song's own, ends. Before
    // it: whole blocks of the paused device's silence, the pre-buffered blocks, the silent
    // ticks before the start and the underruns among them.
    const size_t receivedZeros = LeadingZeros(device.received);
    ASSERT_LT(receivedZeros, device.received.size()) << "the device received only silence";
    ASSERT_GE(receivedZeros, expectedZeros);
    const size_t songStart = receivedZeros - expectedZeros;
    const long long pausedSilence =
        static_cast<long long>(songStart) - static_cast<long long>(offline.before.size()) -
        (static_cast<long long>(device.preBuffer) + blocksBeforeSong) * device.block;
    EXPECT_GE(pausedSilence, 0);
    EXPECT_EQ(pausedSilence % device.block, 0)
        << "the song starts " << pausedSilence << " bytes after the expected silence";

    const std::string played = device.received.substr(songStart);
    ASSERT_GE(played.size(), expected.size()) << "the device did not receive the whole song";
    size_t firstDifference = 0;
    while (firstDifference < expected.size() &&
           played[firstDifference] == expected[firstDifference]) {
      firstDifference++;
    }
    std::string runs;
    for (const devicetest::UnderrunRun& run : device.underruns) {
      runs += std::to_string(run.entry) + "x" + std::to_string(run.blocks) + " ";
    }
    EXPECT_EQ(firstDifference, expected.size())
        << "the device stream differs from the offline render at byte " << firstDifference << " of "
        << expected.size() << "; " << device.songTicks << " song ticks after "
        << device.ticksBeforeSong << " silent ticks, underrun runs (entry x blocks): " << runs;
    // After the stop: silent ticks and the paused device, nothing else.
    EXPECT_EQ(played.find_first_not_of('\0', expected.size()), std::string::npos);
  }

  fixtures::TempFolder folder{"velmora-realtime"};
  SDLProcessFactory threads;
  MidiService midi;
  SysProcessFactory* previousFactory = nullptr;
  Audio* previousAudio = nullptr;
  MidiService* previousMidi = nullptr;
};

TEST_F(RealTimeTest, TheDeviceReceivesTheOfflineRenderOfTheSong) {
  // The start-up settings (8 pre-buffered blocks of 1024 frames), with a device about five
  // times faster than real time. The song starts after some silent ticks, so its tick
  // lengths carry the fraction those ticks left.
  CheckDeviceStreamIsTheOfflineRender(8, 4, 25, 160);
}

TEST_F(RealTimeTest, UnderrunsInsertOnlyWholeBlocksOfSilence) {
  // Without pre-buffering the device asks for the next tick right after it posted the render
  // thread for it: nearly every block underruns, and the stream must still hold every tick.
  CheckDeviceStreamIsTheOfflineRender(0, 1, 10, 60);
}

TEST_F(RealTimeTest, OutputStartsAndStopsAndProjectsReopenWithoutDeadlock) {
  devicetest::DiskAudio disk(1);
  DINGOOAudio audio(AudioSettings{"", "", 1024, 8});
  audio.Init();
  Audio::Install(&audio);
  SDLAudioDriver* driver = audio.GetDriver();
  Player* player = Player::GetInstance();
  PlayerWatch watch;
  player->AddObserver(watch);
  long totalSongTicks = 0;
  for (int opening = 0; opening < 3; opening++) {
    devicetest::Watchdog watchdog("opening, playing and closing project " + std::to_string(opening),
                                  150);
    std::unique_ptr<Project> project = fixtures::OpenProject(folder.Path());
    ASSERT_NE(project, nullptr);
    for (int output = 0; output < 3; output++) {
      ASSERT_TRUE(player->Init(project.get()));
      EXPECT_TRUE(driver->IsPlaying());
      for (int start = 0; start < 2; start++) {
        watch.songTicks = 0;
        StartSongAsStartDoes(*player);
        EXPECT_TRUE(player->IsRunning());
        EXPECT_TRUE(devicetest::WaitUntil([&] { return watch.songTicks >= 6; }, 60))
            << "project " << opening << ", output " << output << ", start " << start;
        totalSongTicks += watch.songTicks;
        // The second start of each round stays playing: the output then stops under a song.
        if (start == 0) {
          player->Stop();
          EXPECT_FALSE(player->IsRunning());
        }
      }
      player->Close();
      EXPECT_FALSE(driver->IsPlaying());
    }
    fixtures::CloseProject(project);
  }
  player->RemoveObserver(watch);
  EXPECT_GE(totalSongTicks, 3 * 3 * 2 * 6);
  Audio::Install(previousAudio);
}

} // namespace
