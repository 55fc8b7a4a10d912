/*
 * Checks the ring of ticks in AudioDriver, then how AudioOutDriver fills it, with a fake device in
 * place of real sound output. A tick goes in through AddBuffer, or through Trigger, which renders
 * it first, and the test pulls it out again with Consume on the same thread, so the order of
 * events is fixed. The tempo and the installed System are shared by the whole process, so the
 * tests that change them put them back.
 */
#include "Audio/AudioDriver.h"
#include "Audio/AudioOutDriver.h"
#include "Model/Project/SyncMaster.h"
#include "System/System.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace audiotest;

namespace {

// A device that is pulled by the test: Consume takes queued ticks as the audio handler does.
class FakeDriver : public AudioDriver {
public:
  explicit FakeDriver(bool interleaved = true)
      : AudioDriver(AudioSettings{"api", "device", 512, 3}), interleaved_(interleaved) {}
  // Counts the call and succeeds: the old count, 0 or more, is what gets compared.
  bool InitDriver() override { return opens++ >= 0; }
  void CloseDriver() override { closes++; }
  bool StartDriver() override {
    starts++;
    return true;
  }
  void StopDriver() override { stops++; }
  bool Interleaved() override { return interleaved_; }
  int GetPlayedBufferLevel() override { return 0; }
  double GetStreamTime() override { return 1.5; }
  int GetSampleRate() override { return 44100; }

  // The next queued tick's samples, or nothing.
  std::vector<int16_t> Consume() {
    TickBuffer* buffer = TakeBuffer();
    if (buffer == nullptr) {
      return {};
    }
    // The size is in bytes, two per sample: a tick of 2 stereo frames is 8 bytes, so 4 samples.
    // The copy is made before FreeBuffer gives the slot back for reuse.
    std::vector<int16_t> samples(buffer->Data(), buffer->Data() + buffer->size / 2);
    FreeBuffer(buffer);
    return samples;
  }

  int opens = 0, closes = 0, starts = 0, stops = 0;

private:
  bool interleaved_;
};

TEST(AudioDriver, QueuesCopiesOnlyWhilePlaying) {
  FakeDriver driver;
  int16_t frames[4] = {1, 2, 3, 4};
  ASSERT_TRUE(driver.Init());
  // Init alone does not start playing, so this tick is dropped and the ring stays empty.
  driver.AddBuffer(frames, 2);
  EXPECT_TRUE(driver.Consume().empty());
  ASSERT_TRUE(driver.Start());
  driver.AddBuffer(frames, 2);
  frames[0] = 99; // the ring holds its own copy
  // The count is in stereo frames, so 1 takes just the first two samples, 99 and 2.
  driver.AddBuffer(frames, 1);
  EXPECT_EQ(driver.Consume(), (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(driver.Consume(), (std::vector<int16_t>{99, 2}));
  EXPECT_TRUE(driver.Consume().empty());
  driver.Stop();
  driver.Close();
  EXPECT_EQ(driver.stops, 1);
  EXPECT_EQ(driver.closes, 1);
}

TEST(AudioDriver, AFullRingDropsTheOldestAndTheNewTick) {
  TraceCapture trace;
  FakeDriver driver;
  driver.Init();
  driver.Start();
  // Fills every slot without a read; exactly kRingSize ticks fit, and only the one after them is
  // an overrun.
  for (int16_t i = 0; i < AudioDriver::kRingSize; i++) {
    int16_t frame[2] = {i, i};
    driver.AddBuffer(frame, 1);
  }
  EXPECT_FALSE(trace.Contains("[*ERROR*] Audio overrun, please report"));
  int16_t extra[2] = {500, 500};
  driver.AddBuffer(extra, 1);
  EXPECT_TRUE(trace.Contains("[*ERROR*] Audio overrun, please report"));
  EXPECT_EQ(driver.GetOverrunCount(), 1);
  // Tick 0 and the new tick are gone; the write index stayed, so the reader first finds
  // the freed slot.
  EXPECT_TRUE(driver.Consume().empty());
  int16_t next[2] = {600, 600};
  // The write index has wrapped round to slot 0, where the reader still waits, so 600 comes out
  // ahead of tick 1.
  driver.AddBuffer(next, 1);
  EXPECT_EQ(driver.Consume(), (std::vector<int16_t>{600, 600}));
  EXPECT_EQ(driver.Consume(), (std::vector<int16_t>{1, 1}));
}

// A system whose memory can run out on demand.
struct ScarceSystem : System {
  int32_t GetClock() override { return 0; }
  int32_t GetBatteryLevel() override { return -1; }
  void* Malloc(size_t size) override {
    // Refused requests are counted too, so an attempt to allocate shows even when it fails.
    mallocs++;
    return exhausted ? nullptr : std::malloc(size);
  }
  void Free(void* pointer) override { std::free(pointer); }
  void Memset(void* pointer, int value, size_t size) override { std::memset(pointer, value, size); }
  void* Memcpy(void* destination, const void* source, size_t size) override {
    return std::memcpy(destination, source, size);
  }
  void PostQuitMessage() override {}
  bool exhausted = false;
  int mallocs = 0;
};

// Ticks need no memory once the driver has started, so running out of it cannot lose a tick
// or shrink the ring; a start without memory for the ring fails instead.
TEST(AudioDriver, TicksNeedNoMemoryOnceStartedAndAStartWithoutItFails) {
  ScarceSystem system;
  System* previous = System::GetInstance();
  // Installed before any driver exists, so the ring's allocations are counted here. The inner
  // blocks destroy each driver while this system is still in place, and the previous one must
  // return before this local object goes away.
  System::Install(&system);
  {
    FakeDriver driver;
    driver.Init();
    ASSERT_TRUE(driver.Start());
    // Taken after Start, so the baseline includes the ring itself and any later rise comes from a
    // tick.
    const int started = system.mallocs;
    system.exhausted = true;
    // Three laps of the ring, each tick as long as the slowest tempo makes it.
    std::vector<int16_t> tick(2 * AudioOut::kMaxTickFrames);
    for (int i = 0; i < 3 * AudioDriver::kRingSize; i++) {
      tick[0] = static_cast<int16_t>(i);
      tick.back() = static_cast<int16_t>(-i);
      driver.AddBuffer(tick.data(), AudioOut::kMaxTickFrames);
      // Reading after each write keeps at most one tick queued, so three laps reuse every slot
      // without an overrun. The marks at both ends, i and -i, show that the whole tick arrived and
      // not an older one.
      std::vector<int16_t> played = driver.Consume();
      ASSERT_EQ(played.size(), tick.size()) << "tick " << i;
      EXPECT_EQ(played[0], i);
      EXPECT_EQ(played.back(), -i);
    }
    EXPECT_EQ(system.mallocs, started) << "a tick allocated";
    EXPECT_EQ(driver.GetOverrunCount(), 0);
    // A restart keeps the slots it has.
    driver.Stop();
    // Memory is still exhausted, so this start can succeed only with the slots already held.
    EXPECT_TRUE(driver.Start());
    driver.Stop();
  }
  {
    TraceCapture trace;
    FakeDriver driver;
    driver.Init();
    // The exhausted flag is still set from the block above, and this new driver has no slots yet.
    // The ring is obtained before the device is started, which is why starts stays 0.
    EXPECT_FALSE(driver.Start());
    EXPECT_FALSE(driver.IsPlaying());
    EXPECT_EQ(driver.starts, 0);
    EXPECT_TRUE(trace.Contains("[*ERROR*] Could not allocate the audio ring"));
  }
  System::Install(previous);
}

TEST(AudioDriver, StartEmptiesTheRingAndStopsQueueing) {
  FakeDriver driver;
  driver.Init();
  driver.Start();
  int16_t frame[2] = {7, 7};
  driver.AddBuffer(frame, 1);
  driver.AddBuffer(frame, 1);
  driver.Stop();
  // Offered while stopped, so it is not queued; the restart then discards the two ticks left
  // unread before Stop.
  driver.AddBuffer(frame, 1);
  driver.Start();
  EXPECT_TRUE(driver.Consume().empty());
  EXPECT_EQ(driver.starts, 2);
}

TEST(AudioDriver, OversizedTicksAreLoggedAndQueuedWhole) {
  TraceCapture trace;
  FakeDriver driver;
  driver.Init();
  driver.Start();
  std::vector<int16_t> tick(2 * 5001, 3);
  // 5000 frames is the longest tick that passes without the message. One frame more logs it, but
  // the tick is still queued uncut.
  driver.AddBuffer(tick.data(), 5000);
  EXPECT_FALSE(trace.Contains("[*ERROR*] Alert: buffer size exceeded"));
  driver.AddBuffer(tick.data(), 5001);
  EXPECT_TRUE(trace.Contains("[*ERROR*] Alert: buffer size exceeded"));
  EXPECT_EQ(driver.Consume().size(), 2u * 5000);
  EXPECT_EQ(driver.Consume().size(), 2u * 5001);
}

struct SyncFixture : ::testing::Test {
  // The tempo fixes the expected lengths: at 120 a tick is 110250 / 120 = 918.75 frames. It is set
  // on both sides of a test because SyncMaster outlives it.
  void SetUp() override { SyncMaster::GetInstance()->SetTempo(120); }
  void TearDown() override { SyncMaster::GetInstance()->SetTempo(120); }
};

using AudioOutDriverTest = SyncFixture;

TEST_F(AudioOutDriverTest, TriggerConvertsAndQueuesEachTick) {
  auto* driver = new FakeDriver(true);
  AudioOutDriver out(driver);
  // Samples carry a scale of 32768. The left value, 40000, is beyond 16 bits and is clipped to
  // 32767, while the right one comes out as -5.
  ConstantModule loud(40000 * 32768, -5 * 32768);
  ConstantModule silent(0, 0, false);
  out.Insert(silent);
  ASSERT_TRUE(out.Init());
  out.Start();
  EXPECT_EQ(out.GetAudioAPI(), "api");
  EXPECT_EQ(out.GetAudioDevice(), "device");
  EXPECT_EQ(out.GetAudioBufferSize(), 512);
  EXPECT_EQ(out.GetAudioRequestedBufferSize(), 512);
  EXPECT_EQ(out.GetAudioPreBufferCount(), 3);
  EXPECT_EQ(out.GetStreamTime(), 1.5);

  out.Trigger();
  EXPECT_FALSE(out.Clipped());
  // With nothing sounding, a tick of zeros at full length is still queued, so the device keeps its
  // timing.
  EXPECT_EQ(driver->Consume(), std::vector<int16_t>(2 * 918, 0));
  out.Insert(loud);
  out.Trigger();
  EXPECT_TRUE(out.Clipped());
  std::vector<int16_t> tick = driver->Consume();
  // The first tick left 0.75 of a frame over, and 0.75 + 918.75 = 919.5 gives 919 here.
  ASSERT_EQ(tick.size(), 2u * 919);
  EXPECT_EQ(tick[0], 32767);
  EXPECT_EQ(tick[1], -5);
  out.Stop();
  out.Close();
}

TEST_F(AudioOutDriverTest, PlanarDevicesGetLeftThenRight) {
  auto* driver = new FakeDriver(false);
  AudioOutDriver out(driver);
  // Different constants on the two sides, so swapped or interleaved channels would show in the
  // halves compared below.
  ConstantModule module(1 * 32768, 2 * 32768);
  out.Insert(module);
  ASSERT_TRUE(out.Init());
  out.Start();
  out.Trigger();
  std::vector<int16_t> tick = driver->Consume();
  ASSERT_EQ(tick.size(), 2u * 918);
  EXPECT_EQ(std::vector<int16_t>(tick.begin(), tick.begin() + 918), std::vector<int16_t>(918, 1));
  EXPECT_EQ(std::vector<int16_t>(tick.begin() + 918, tick.end()), std::vector<int16_t>(918, 2));
}

TEST_F(AudioOutDriverTest, TheDriversNotificationsReachTheOutputsObservers) {
  struct Recorder : AudioEventObserver {
    void OnNotify(const AudioEvent& event) override { values.push_back(event); }
    std::vector<AudioEvent> values;
  } recorder;
  auto* driver = new FakeDriver();
  AudioOutDriver out(driver);
  out.AddObserver(recorder);
  // Neither notification depends on a changed mark, so two threads never swallow each
  // other's notice.
  driver->Notify(AudioEvent::kRenderTick);
  driver->Notify(AudioEvent::kBlockPlayed);
  EXPECT_EQ(recorder.values,
            (std::vector<AudioEvent>{AudioEvent::kRenderTick, AudioEvent::kBlockPlayed}));
  out.RemoveObserver(recorder);
}

// Lets a test ask for tick lengths without opening a device; each new object starts with no
// fraction carried.
struct TickLengthOut : AudioOutDriver {
  TickLengthOut() : AudioOutDriver(new FakeDriver()) {}
};

TEST_F(AudioOutDriverTest, TickLengthsCarryTheFraction) {
  TickLengthOut out;
  std::vector<int> lengths;
  for (int i = 0; i < 8; i++) {
    lengths.push_back(out.GetPlaySampleCount());
  }
  // The running sums are 918.75, 919.5, 919.25 and 919.0. Each tick takes the whole part and hands
  // on the rest, so the pattern repeats after four ticks, 3675 frames in all.
  EXPECT_EQ(lengths, (std::vector<int>{918, 919, 919, 919, 918, 919, 919, 919}));

  // 138 BPM: 798.913... frames; over 1000 ticks the frames add up to the exact length within
  // the float precision of the carried fraction.
  SyncMaster::GetInstance()->SetTempo(138);
  TickLengthOut other;
  long total = 0;
  for (int i = 0; i < 1000; i++) {
    total += other.GetPlaySampleCount();
  }
  // Dropping the fraction at every tick would give 798000, about 913 frames short of the exact
  // 798913.04. The tolerance of 1 covers the part not yet handed out.
  EXPECT_NEAR(total, 1000 * 110250.0 / 138, 1.0);
}

TEST_F(AudioOutDriverTest, TickLengthsStayWithinTheMixBuffer) {
  // Tempos far below the song's range would give ticks longer than the mix buffer.
  SyncMaster::GetInstance()->SetTempo(5);
  TickLengthOut out;
  // 110250 / 5 is 22050 frames, cut to the limit. The second call gives the same, and tempo 11, at
  // about 10022.7 frames, is still over it.
  EXPECT_EQ(out.GetPlaySampleCount(), AudioOut::kMaxTickFrames);
  EXPECT_EQ(out.GetPlaySampleCount(), AudioOut::kMaxTickFrames);
  SyncMaster::GetInstance()->SetTempo(11);
  EXPECT_EQ(out.GetPlaySampleCount(), AudioOut::kMaxTickFrames);
  SyncMaster::GetInstance()->SetTempo(12);
  // 110250 / 12 = 9187.5 fits. The result is 9187 because the capped ticks hand on no fraction:
  // the 0.727 from tempo 11 would have made it 9188.
  EXPECT_EQ(out.GetPlaySampleCount(), 9187);
}

} // namespace
