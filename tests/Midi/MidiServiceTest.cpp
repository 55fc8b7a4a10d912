// The MIDI service: its queues, the release when the sound device plays a tick, the clock,
// start and stop messages, opening and closing the output, and a device that vanishes. The
// sound device is played by the test: it renders ticks, stages them into device blocks as
// the audio handler does and reports every block, all as plain calls.
#include "Midi/MidiService.h"

#include "MidiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

using miditest::CaptureDevice;
using miditest::CountingPoster;
using miditest::LogLines;
using miditest::ScopedConfig;
using miditest::StatusLines;
using miditest::Wire;

namespace {

// The service with one capture device opened as its output.
struct ServiceRig {
  explicit ServiceRig(std::vector<std::string> settings = {}) : config(std::move(settings)) {
    device = new CaptureDevice("capture");
    service.Insert(device);
    service.Start();
    service.SetDeviceName("capture");
    service.OnPlayerStart();
  }

  // One rendered tick: the service's tick, a marker controller carrying the tick number,
  // and the serial the device gives it.
  long Render() {
    service.OnTick();
    service.QueueMessage(MidiMessage{0xB0, 0x10, static_cast<uint8_t>(rendered & 0x7F)});
    service.OnTickRendering(rendered);
    return rendered++;
  }

  ScopedConfig config;
  MidiService service;
  CaptureDevice* device;
  long rendered = 0;
};

// The marker controller values of every released message, in release order.
std::vector<int> Markers(const CaptureDevice& device) {
  std::vector<int> markers;
  for (const CaptureDevice::Release& release : device.releases) {
    for (const MidiMessage& message : release.messages) {
      if (message.status == 0xB0 && message.data1 == 0x10) {
        markers.push_back(message.data2);
      }
    }
  }
  return markers;
}

// The sound device as the audio handler runs it: a ring of pre-buffered silence, then ticks
// of the given lengths, taken whenever the staged frames do not fill the next block; every
// taken tick lets the render thread render one more.
class DeviceModel {
public:
  DeviceModel(ServiceRig& rig, int blockFrames, int preBuffer, std::vector<int> tickFrames)
      : rig_(rig), block_(blockFrames), lengths_(std::move(tickFrames)) {
    for (int i = 0; i < preBuffer; i++) {
      ring_.push_back(Entry{-1, blockFrames});
    }
  }

  // One block handed to the device; answers the ticks staged in it.
  std::vector<long> Block() {
    std::vector<long> staged;
    while (staged_ < block_ && !ring_.empty()) {
      Entry entry = ring_.front();
      ring_.pop_front();
      if (entry.tick >= 0) {
        rig_.service.OnTickStaged(entry.tick, delivered_ + staged_);
        stagedAt[entry.tick] = delivered_ + staged_;
        stagedInBlock[entry.tick] = blocks_;
        staged.push_back(entry.tick);
      }
      staged_ += entry.frames;
      // The render thread wakes for every entry taken.
      Render();
    }
    if (staged_ < block_) {
      staged_ = block_; // underrun: silence
    }
    delivered_ += block_;
    staged_ -= block_;
    rig_.service.OnDeviceBlock(delivered_, block_);
    releasedAfterBlock.push_back(rig_.device->releases.size());
    blocks_++;
    return staged;
  }

  // Drops the next rendered tick before the device sees it, as an overrun does.
  void DropNext() { dropNext_ = true; }

  std::map<long, int64_t> stagedAt;
  std::map<long, int> stagedInBlock;
  std::vector<size_t> releasedAfterBlock;

private:
  struct Entry {
    long tick;
    int frames;
  };

  void Render() {
    const long tick = rig_.Render();
    const int frames = lengths_[tick % lengths_.size()];
    if (dropNext_) {
      dropNext_ = false;
      return;
    }
    ring_.push_back(Entry{tick, frames});
  }

  ServiceRig& rig_;
  int block_;
  std::vector<int> lengths_;
  std::deque<Entry> ring_;
  int64_t delivered_ = 0;
  int staged_ = 0;
  int blocks_ = 0;
  bool dropNext_ = false;
};

} // namespace

TEST(MidiService, EveryTicksQueueLeavesOnceInOrderDelayBlocksAfterItsAudioReachedTheDevice) {
  struct Case {
    const char* name;
    int delay;
    std::vector<int> tickFrames; // the output's tick lengths, repeating
    // Ticks waiting for their countdown fill the ring, so queues may leave early.
    bool mayLeaveEarly;
  } cases[] = {
      {"120 BPM", 1, {918, 919, 919, 919}, false},
      // Several ticks per block: one release per block would fall behind and lose queues.
      {"399 BPM", 1, {276, 276, 277}, false},
      {"399 BPM, delay 3", 3, {276, 276, 277}, true},
      // A countdown re-armed by every tick never reached 0 with a delay above 1.
      {"138 BPM, delay 2", 2, {798, 799}, false},
      {"50 BPM", 1, {2205}, false},
      {"120 BPM, delay 0", 0, {918, 919, 919, 919}, false},
  };
  for (const Case& c : cases) {
    ServiceRig rig({"MIDIDELAY=" + std::to_string(c.delay)});
    ASSERT_EQ(rig.service.GetDelay(), c.delay);
    DeviceModel device(rig, 1024, 8, c.tickFrames);
    for (int block = 0; block < 300; block++) {
      device.Block();
    }
    const std::vector<int> markers = Markers(*rig.device);
    ASSERT_GT(markers.size(), 100u) << c.name;
    for (size_t i = 0; i < markers.size(); i++) {
      ASSERT_EQ(markers[i], static_cast<int>(i & 0x7F)) << c.name << ": release " << i;
    }
    EXPECT_EQ(rig.service.GetMergedTickCount(), 0) << c.name;
    // Each tick's queue left in the block delay - 1 blocks after the one that staged it (at
    // its staging for no delay), due at the tick's first frame moved by the delay.
    long tick = 0;
    for (size_t release = 0; release < rig.device->releases.size(); release++) {
      const CaptureDevice::Release& sent = rig.device->releases[release];
      if (Wire(sent.messages).find("B0 10") == std::string::npos) {
        continue; // the start message's own queue
      }
      ASSERT_EQ(device.stagedAt.count(tick), 1u) << c.name << ": tick " << tick;
      EXPECT_EQ(sent.when.frame, device.stagedAt[tick] + c.delay * 1024) << c.name << ": " << tick;
      const int block = device.stagedInBlock[tick] + (c.delay == 0 ? 0 : c.delay - 1);
      EXPECT_LT(release, device.releasedAfterBlock[block]) << c.name << ": tick " << tick;
      if (block > 0 && !c.mayLeaveEarly) {
        EXPECT_GE(release, device.releasedAfterBlock[block - 1]) << c.name << ": tick " << tick;
      }
      tick++;
    }
  }
}

TEST(MidiService, ATickThatNeverReachedTheDeviceLeavesWithTheNextOne) {
  ServiceRig rig;
  DeviceModel device(rig, 1024, 2, {918});
  for (int block = 0; block < 5; block++) {
    device.Block();
  }
  device.DropNext();
  for (int block = 0; block < 10; block++) {
    device.Block();
  }
  const std::vector<int> markers = Markers(*rig.device);
  ASSERT_GT(markers.size(), 8u);
  for (size_t i = 0; i < markers.size(); i++) {
    EXPECT_EQ(markers[i], static_cast<int>(i)) << "release " << i;
  }
}

TEST(MidiService, WhenEveryQueueWaitsATicksMessagesJoinTheNewestInsteadOfBeingLost) {
  ServiceRig rig;
  for (int tick = 0; tick < MidiService::kQueueCount + 5; tick++) {
    rig.Render();
  }
  EXPECT_EQ(rig.service.GetMergedTickCount(), 6);
  // The device catches up: everything leaves, in order.
  for (long tick = 0; tick < rig.rendered; tick++) {
    rig.service.OnTickStaged(tick, tick * 100);
    rig.service.OnDeviceBlock((tick + 1) * 100, 100);
  }
  rig.Render();
  rig.service.OnDeviceBlock(10000, 100);
  std::vector<int> expected;
  for (int tick = 0; tick < MidiService::kQueueCount + 5; tick++) {
    expected.push_back(tick);
  }
  EXPECT_EQ(Markers(*rig.device), expected);
}

TEST(MidiService, AFullTickQueueDropsWholeMessagesAndCountsThem) {
  ServiceRig rig;
  rig.service.OnTick();
  for (int i = 0; i < MidiService::kQueueCapacity + 10; i++) {
    rig.service.QueueMessage(MidiMessage{0x90, 60, 100});
  }
  EXPECT_EQ(rig.service.GetQueueLength(rig.service.GetWriteIndex()), MidiService::kQueueCapacity);
  // The clock pulse came first.
  EXPECT_EQ(rig.service.GetDroppedCount(), 11);
}

TEST(MidiService, SyncSendsStartClockAndStopUnlessSwitchedOff) {
  struct Case {
    std::vector<std::string> settings;
    bool sync;
  } cases[] = {{{}, true},
               {{"MIDISENDSYNC=YES"}, true},
               {{"MIDISENDSYNC=NO"}, false},
               {{"MIDISENDSYNC=yes"}, false}};
  for (const Case& c : cases) {
    ServiceRig rig(c.settings);
    EXPECT_EQ(rig.service.IsSendingSync(), c.sync);
    // The start message joined the queue being filled when the player started.
    rig.service.OnTick();
    rig.service.QueueMessage(MidiMessage{0x90, 60, 127});
    rig.service.OnPlayerStop();
    rig.service.OnTick();
    rig.service.Stop();
    EXPECT_EQ(rig.device->Sent(), c.sync ? "FA F8 90 3C 7F FC F8" : "90 3C 7F")
        << (c.settings.empty() ? "absent" : c.settings[0]);
  }
}

TEST(MidiService, NothingIsQueuedWithoutAnOpenOutput) {
  ScopedConfig config({});
  MidiService service;
  service.Start();
  service.OnPlayerStart();
  service.OnTick();
  service.QueueMessage(MidiMessage{0x90, 60, 127});
  EXPECT_FALSE(service.HasOutput());
  EXPECT_EQ(service.GetQueueLength(service.GetWriteIndex()), 0);
}

TEST(MidiService, PlaybackStartOpensTheFirstDeviceOfTheRequestedNameOnce) {
  ScopedConfig config({});
  MidiService service;
  auto* first = new CaptureDevice("twin");
  auto* second = new CaptureDevice("twin");
  auto* other = new CaptureDevice("other");
  service.Insert(first);
  service.Insert(second);
  service.Insert(other);
  EXPECT_EQ(service.GetOutputCount(), 3);
  EXPECT_STREQ(service.GetOutputName(2), "other");
  service.Start();

  service.SetDeviceName("Twin"); // names compare case-sensitively
  service.OnPlayerStart();
  EXPECT_FALSE(service.HasOutput());
  EXPECT_EQ(first->inits, 0);

  service.SetDeviceName("twin");
  service.OnPlayerStart();
  EXPECT_EQ(service.GetOutput(), first);
  EXPECT_EQ(second->inits, 0);
  // The request is used up: a second start keeps the device open.
  service.OnPlayerStart();
  EXPECT_EQ(first->inits, 1);
  EXPECT_EQ(first->closes, 0);

  // A device that does not open or start is closed again and the output stays closed.
  other->starts = false;
  service.SetDeviceName("other");
  service.OnPlayerStart();
  EXPECT_EQ(first->stops, 1);
  EXPECT_EQ(first->closes, 1);
  EXPECT_EQ(other->inits, 1);
  EXPECT_EQ(other->closes, 1);
  EXPECT_FALSE(service.HasOutput());
  other->starts = true;
  other->opens = false;
  service.SetDeviceName("other");
  service.OnPlayerStart();
  EXPECT_EQ(other->closes, 2);
  EXPECT_FALSE(service.HasOutput());
}

TEST(MidiService, ClosingSendsWhatTheLastPlaybackLeftQueuedFirst) {
  ServiceRig rig({"MIDISENDSYNC=NO"});
  // Two ticks whose audio the device never played, and the stop's note-offs.
  rig.Render();
  rig.Render();
  rig.service.QueueMessage(MidiMessage{0x80, 60, 0});
  rig.service.Stop();
  EXPECT_EQ(rig.device->Sent(), "B0 10 00 B0 10 01 80 3C 00");
  EXPECT_EQ(rig.device->stops, 1);
  EXPECT_EQ(rig.device->closes, 1);
  EXPECT_FALSE(rig.service.HasOutput());
  for (const CaptureDevice::Release& release : rig.device->releases) {
    EXPECT_LT(release.when.seconds, 0.0) << "flushed queues leave at once";
  }
}

TEST(MidiService, SwitchingDevicesSendsTheOldDevicesQueuesToIt) {
  ServiceRig rig({"MIDISENDSYNC=NO"});
  auto* next = new CaptureDevice("next");
  rig.service.Insert(next);
  rig.Render();
  rig.service.QueueMessage(MidiMessage{0x80, 60, 0});
  rig.service.SetDeviceName("next");
  rig.service.OnPlayerStart();
  EXPECT_EQ(rig.device->Sent(), "B0 10 00 80 3C 00");
  EXPECT_EQ(rig.service.GetOutput(), next);
  rig.Render();
  rig.service.OnTickStaged(1, 0);
  rig.Render();
  rig.service.OnDeviceBlock(1024, 1024);
  EXPECT_EQ(next->Sent(), "B0 10 01");
}

TEST(MidiService, AVanishedDeviceIsClosedOnTheMainThreadWithOneLineEachAndTicksGoOn) {
  LogLines log;
  StatusLines status;
  ServiceRig rig;
  DeviceModel device(rig, 1024, 4, {918});
  for (int block = 0; block < 10; block++) {
    device.Block();
  }
  rig.device->Vanish("the port went away");
  rig.device->Vanish("again");
  for (int block = 0; block < 5; block++) {
    device.Block();
  }
  // Until the main thread runs, the device stays the output (its sends go nowhere).
  EXPECT_TRUE(rig.service.HasOutput());
  rig.service.ProcessPending();
  EXPECT_FALSE(rig.service.HasOutput());
  EXPECT_EQ(rig.device->closes, 1);
  EXPECT_EQ(log.Count("[MIDI] Lost capture (the port went away); MIDI output closed"), 1);
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_EQ(status.lines[0], "MIDI output lost: capture");
  const size_t released = rig.device->releases.size();
  for (int block = 0; block < 20; block++) {
    device.Block();
  }
  rig.service.ProcessPending();
  EXPECT_EQ(rig.device->releases.size(), released);
  EXPECT_EQ(log.Count("Lost"), 1);
  EXPECT_EQ(rig.device->closes, 1);
}

TEST(MidiService, AttentionRequestsAreMergedUntilTheMainThreadRuns) {
  ScopedConfig config({});
  MidiService service;
  CountingPoster poster;
  service.RequestAttention();
  service.RequestAttention();
  ASSERT_EQ(poster.Targets().size(), 1u);
  EXPECT_EQ(poster.Targets()[0], &service);
  poster.Targets()[0]->OnPostedEvent(0);
  service.RequestAttention();
  EXPECT_EQ(poster.Targets().size(), 2u);
}

TEST(MidiService, TheServiceIsTheModelsQueueAndDeviceListWhileItLives) {
  ScopedConfig config({});
  {
    MidiService service;
    EXPECT_EQ(I_MidiQueue::GetInstance(), &service);
    EXPECT_EQ(I_MidiOutputs::GetInstance(), &service);
  }
  EXPECT_EQ(I_MidiQueue::GetInstance(), nullptr);
  EXPECT_EQ(I_MidiOutputs::GetInstance(), nullptr);
}

TEST(MidiDeviceClock, FollowsAJitteryDeviceRunningOffItsNominalRate) {
  struct Case {
    double rate;   // the device's true frames per second
    double jitter; // seconds, uniform, of each block notice
  } cases[] = {
      {44100.0, 0.0}, {44100.0, 0.002}, {44100.0 * 1.004, 0.001}, {44100.0 * 0.996, 0.002}};
  for (const Case& c : cases) {
    MidiDeviceClock clock;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-c.jitter, c.jitter);
    const double start = 1000.0;
    int64_t frames = 0;
    double worst = 0.0;
    for (int block = 0; block < 2000; block++) {
      frames += 1024;
      // The block's first frame went out at its true time; the notice comes late by noise.
      const double truth = start + (frames - 1024) / c.rate;
      clock.OnBlock(frames, 1024, truth + c.jitter + noise(random));
      if (block > 600) {
        const double future = clock.TimeOf(frames + 512);
        const double expected = start + (frames + 512) / c.rate + c.jitter;
        worst = std::max(worst, std::fabs(future - expected));
      }
    }
    // The loop passes on about a third of the notices' jitter, and no rate error.
    EXPECT_LT(worst, 0.0001 + 0.35 * c.jitter) << "rate " << c.rate << " jitter " << c.jitter;
    EXPECT_NEAR(clock.SecondsPerFrame() * c.rate, 1.0, 0.0002);
  }
}

TEST(MidiDeviceClock, StartsAgainWhenTheDeviceStalledOrSkipped) {
  MidiDeviceClock clock;
  EXPECT_LT(clock.TimeOf(0), 0.0);
  clock.OnBlock(1024, 1024, 10.0);
  clock.OnBlock(2048, 1024, 10.0 + 1024 / 44100.0);
  // A second of silence from a stalled device: the next notice is the truth.
  clock.OnBlock(3072, 1024, 12.0);
  EXPECT_DOUBLE_EQ(clock.TimeOf(2048), 12.0);
  // Frames that do not follow on (a restarted device) start again too.
  clock.OnBlock(1024, 1024, 20.0);
  EXPECT_DOUBLE_EQ(clock.TimeOf(0), 20.0);
}
