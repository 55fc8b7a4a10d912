// Once a song plays on the device, the render thread (SDLAudioDriverThread) does per tick
// only what the design allows: one lock (the mixing lock), no allocation or release of any
// kind (the ring's slots were allocated when the driver started) and no log line; the
// device's audio handler allocates and releases nothing either. Its own program: it replaces the global allocation
// functions, and pthread_mutex_lock, to count what each thread does; the system object it
// installs counts SYS_MALLOC and SYS_FREE.
#include "Audio/Audio.h"
#include "Audio/AudioOut.h"
#include "Audio/PlayerMixer.h"
#include "Midi/MidiService.h"
#include "Platform/DINGOOAudio.h"
#include "Platform/DINGOOAudioDriver.h"
#include "Platform/SDLProcessFactory.h"
#include "Player/Player.h"
#include "Player/SampleEngine.h"
#include "ProjectFixtures.h"
#include "System/Console/Trace.h"
#include "System/System.h"

#include "DeviceTestSupport.h"
#include "GraphFixture.h"
#include "RealTimeSong.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORA_TEST_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VELMORA_TEST_THREAD_SANITIZER 1
#endif

namespace {

// Set by the probe on the threads it is called on.
thread_local bool onRenderThread = false;
thread_local bool onDeviceThread = false;

struct Counts {
  std::atomic<long> allocations{0}; // operator new
  std::atomic<long> releases{0};    // operator delete
  std::atomic<long> systemAllocations{0};
  std::atomic<long> systemReleases{0};
  std::atomic<long> locks{0};
  std::atomic<long> logLines{0};
};
Counts renderCounts;
Counts deviceCounts;

Counts* ThreadCounts() {
  if (onRenderThread) {
    return &renderCounts;
  }
  if (onDeviceThread) {
    return &deviceCounts;
  }
  return nullptr;
}

} // namespace

void* operator new(std::size_t size) {
  if (Counts* counts = ThreadCounts()) {
    counts->allocations.fetch_add(1, std::memory_order_relaxed);
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  if (Counts* counts = ThreadCounts()) {
    counts->releases.fetch_add(1, std::memory_order_relaxed);
  }
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  operator delete(memory);
}

#if !defined(VELMORA_TEST_THREAD_SANITIZER)
// The thread sanitizer has its own; everywhere else every mutex of the program, the standard
// library's and SDL's included, is locked through here.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
  using Lock = int (*)(pthread_mutex_t*);
  static Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  if (Counts* counts = ThreadCounts()) {
    counts->locks.fetch_add(1, std::memory_order_relaxed);
  }
  return real(mutex);
}
#endif

namespace {

class CountingSystem : public System {
public:
  int32_t GetClock() override {
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start_)
                                    .count());
  }
  int32_t GetBatteryLevel() override { return -1; }
  void* Malloc(size_t size) override {
    if (Counts* counts = ThreadCounts()) {
      counts->systemAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    return std::malloc(size);
  }
  void Free(void* pointer) override {
    if (Counts* counts = ThreadCounts()) {
      counts->systemReleases.fetch_add(1, std::memory_order_relaxed);
    }
    std::free(pointer);
  }
  void Memset(void* pointer, int value, size_t size) override { std::memset(pointer, value, size); }
  void* Memcpy(void* destination, const void* source, size_t size) override {
    return std::memcpy(destination, source, size);
  }
  void PostQuitMessage() override {}

private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Counts log lines per thread and shows none.
struct CountingLogger : Trace::Logger {
  void AddLine(const char* line) override {
    (void)line;
    if (Counts* counts = ThreadCounts()) {
      counts->logLines.fetch_add(1, std::memory_order_relaxed);
    }
  }
};

// What one render-thread tick did: from the start of one tick to the start of the next.
struct TickWindow {
  long allocations, releases, systemAllocations, systemReleases, locks, logLines;
};

// Observes the output, ahead of the graph: marks the threads it is called on and, on the
// render thread, records what happened between the starts of consecutive song ticks once
// the song has played for a while. It allocates, locks and logs nothing itself.
class Probe : public AudioEventObserver {
public:
  // Measured from the song's second tick on: the first one starts from the player's start,
  // on the main thread. The song's tempo drops at song tick 60, which makes its ticks
  // longer than any before.
  static constexpr int kWarmUpTicks = 1;
  static constexpr int kWindows = 200;

  // Ticks are measured while active says so: by default while the song plays.
  explicit Probe(bool (*active)() = [] { return Player::GetInstance()->IsRunning(); })
      : active_(active) {}

  void OnNotify(const AudioEvent& event) override {
    if (event != AudioEvent::kRenderTick) {
      onDeviceThread = true;
      return;
    }
    onRenderThread = true;
    const TickWindow now = Snapshot();
    const int recorded = recorded_.load(std::memory_order_relaxed);
    if (active_() && recorded < kWindows) {
      if (songTicks_++ > kWarmUpTicks) {
        windows_[recorded] = TickWindow{now.allocations - last_.allocations,
                                        now.releases - last_.releases,
                                        now.systemAllocations - last_.systemAllocations,
                                        now.systemReleases - last_.systemReleases,
                                        now.locks - last_.locks,
                                        now.logLines - last_.logLines};
        recorded_.store(recorded + 1, std::memory_order_release);
      }
    }
    last_ = now;
  }

  int Recorded() const { return recorded_.load(std::memory_order_acquire); }
  const TickWindow& Window(int index) const { return windows_[index]; }

private:
  static TickWindow Snapshot() {
    return TickWindow{renderCounts.allocations.load(),
                      renderCounts.releases.load(),
                      renderCounts.systemAllocations.load(),
                      renderCounts.systemReleases.load(),
                      renderCounts.locks.load(),
                      renderCounts.logLines.load()};
  }

  bool (*active_)();
  TickWindow last_{};
  long songTicks_ = 0;
  std::atomic<int> recorded_{0};
  TickWindow windows_[kWindows] = {};
};

// Opens the real-time song's project on the console's audio, lets start begin what is
// measured (ticks count while active holds), and checks every measured render-thread tick
// and the device's audio handler.
void MeasureTicks(const char* what, bool (*active)(),
                  const std::function<void(Player& player, const std::string& folder)>& start) {
  fixtures::TempFolder folder("velmora-realtime");
  ASSERT_TRUE(realtimetest::WriteRealTimeSong(folder.Path()));
  audiotest::SetConfig("RENDER", "");
  CountingSystem system;
  System::Install(&system);
  CountingLogger logger;
  Trace::Logger* previousLogger = Trace::GetInstance()->SetLogger(&logger);
  SDLProcessFactory threads;
  SysProcessFactory::Install(&threads);
  MidiService midi;
  MidiService::Install(&midi);
  devicetest::DiskAudio disk(2);
  {
    DINGOOAudio audio(AudioSettings{"", "", 1024, 8});
    audio.Init();
    Audio::Install(&audio);
    Probe probe(active);
    audio.GetFirst()->AddObserver(probe);
    SampleEngine::Install().ResetAll();
    std::unique_ptr<Project> project = fixtures::OpenProject(folder.Path());
    ASSERT_NE(project, nullptr);
    Player* player = Player::GetInstance();
    {
      devicetest::Watchdog watchdog(what, 150);
      ASSERT_TRUE(player->Init(project.get()));
      start(*player, folder.Path());
      EXPECT_TRUE(devicetest::WaitUntil([&] { return probe.Recorded() >= Probe::kWindows; }, 90))
          << "ticks measured: " << probe.Recorded();
      player->StopStreaming();
      player->Stop();
      player->Close();
    }
    audio.GetFirst()->RemoveObserver(probe);
    ASSERT_EQ(probe.Recorded(), Probe::kWindows);
    for (int i = 0; i < Probe::kWindows; i++) {
      const TickWindow& window = probe.Window(i);
      SCOPED_TRACE("measured tick " + std::to_string(Probe::kWarmUpTicks + 1 + i));
      EXPECT_EQ(window.allocations, 0);
      EXPECT_EQ(window.releases, 0);
      EXPECT_EQ(window.systemAllocations, 0) << "the ring's slots exist before the first tick";
      EXPECT_EQ(window.systemReleases, 0);
#if !defined(VELMORA_TEST_THREAD_SANITIZER)
      EXPECT_EQ(window.locks, 1) << "the mixing lock, nothing else";
#endif
      EXPECT_EQ(window.logLines, 0);
      if (::testing::Test::HasFailure()) {
        break;
      }
    }
    // The audio handler gives the slots it took back to the ring, and nothing else happens
    // there.
    EXPECT_EQ(deviceCounts.allocations.load(), 0);
    EXPECT_EQ(deviceCounts.releases.load(), 0);
    EXPECT_EQ(deviceCounts.systemAllocations.load(), 0);
    EXPECT_EQ(deviceCounts.logLines.load(), 0);
    EXPECT_EQ(deviceCounts.systemReleases.load(), 0) << "played slots go back to the ring";
    fixtures::CloseProject(project);
    Audio::Install(nullptr);
  }
  MidiService::Install(nullptr);
  SysProcessFactory::Install(nullptr);
  Trace::GetInstance()->SetLogger(previousLogger);
  System::Install(nullptr);
}

TEST(RealTimeAllocation, TheRenderThreadAllocatesNothingAndLocksOnlyTheMixingLock) {
  MeasureTicks(
      "playing the song on the device", [] { return Player::GetInstance()->IsRunning(); },
      [](Player& player, const std::string&) {
        player.SetSequencerMode(Player::SM_SONG);
        player.OnSongStartButton(0, 0, 7, false, false);
      });
}

// The pre-listen streamer reads its file on the render thread, block by block, into the block
// reserved when the stream started.
TEST(RealTimeAllocation, AStreamedFileIsReadWithoutAllocatingOrLogging) {
  MeasureTicks(
      "streaming a file on the device",
      [] { return PlayerMixer::GetInstance()->GetStreamer().IsStreaming(); },
      [](Player& player, const std::string& folder) {
        // Stereo, longer than the ticks measured, so the stream runs throughout.
        const std::string path = folder + "/listen.wav";
        ASSERT_TRUE(fixtures::WriteFile(
            path, fixtures::WavBytes(fixtures::Stereo(fixtures::Saw(600000, 101),
                                                      fixtures::Square(600000, 77)),
                                     2, 44100, 16)));
        ASSERT_TRUE(player.StartStreaming(path.c_str()));
      });
}

} // namespace
