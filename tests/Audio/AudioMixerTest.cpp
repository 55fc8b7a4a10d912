#include "Audio/AudioMixer.h"
#include "Audio/WavFileWriter.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace audiotest;

namespace {

constexpr int kFrames = 16;
constexpr int kGuard = 4;
constexpr int32_t kCanary = 0x13579BDF;

// A buffer of kFrames frames with guard frames on both sides.
struct GuardedBuffer {
  GuardedBuffer() { std::fill(std::begin(values), std::end(values), kCanary); }
  int32_t* Frames() { return values + 2 * kGuard; }
  bool GuardsIntact() const {
    for (int i = 0; i < 2 * kGuard; i++) {
      if (values[i] != kCanary || values[2 * (kGuard + kFrames) + i] != kCanary) {
        return false;
      }
    }
    return true;
  }
  int32_t values[2 * (kFrames + 2 * kGuard)];
};

TEST(AudioMixer, FirstSoundingChildRendersInPlaceAndLaterOnesAreAdded) {
  AudioMixer mixer("test");
  ConstantModule silent(0, 0, false);
  ConstantModule first(100 * 32768, -100 * 32768);
  ConstantModule second(5 * 32768, 7 * 32768);
  ConstantModule silentLater(0, 0, false);
  mixer.Insert(silent);
  mixer.Insert(first);
  mixer.Insert(silentLater);
  mixer.Insert(second);

  GuardedBuffer buffer;
  ASSERT_TRUE(mixer.Render(buffer.Frames(), kFrames));
  EXPECT_TRUE(buffer.GuardsIntact());
  // Children are asked in list order; until one sounds they render into the node's buffer.
  EXPECT_EQ(silent.buffers[0], buffer.Frames());
  EXPECT_EQ(first.buffers[0], buffer.Frames());
  EXPECT_NE(silentLater.buffers[0], buffer.Frames());
  EXPECT_NE(second.buffers[0], buffer.Frames());
  for (int i = 0; i < kFrames; i++) {
    EXPECT_EQ(buffer.Frames()[2 * i], 105 * 32768);
    EXPECT_EQ(buffer.Frames()[2 * i + 1], -93 * 32768);
  }
}

TEST(AudioMixer, SumsWrapWithoutSaturation) {
  AudioMixer mixer("test");
  ConstantModule a(INT32_MAX, INT32_MIN);
  ConstantModule b(1, -1);
  mixer.Insert(a);
  mixer.Insert(b);
  int32_t buffer[2];
  ASSERT_TRUE(mixer.Render(buffer, 1));
  EXPECT_EQ(buffer[0], INT32_MIN);
  EXPECT_EQ(buffer[1], INT32_MAX);
}

TEST(AudioMixer, VolumeAppliesOnlyToSound) {
  AudioMixer mixer("test");
  ConstantModule a(1000 * 32768, -1000 * 32768);
  mixer.Insert(a);
  mixer.SetVolume(327 * 100);
  int32_t buffer[4];
  ASSERT_TRUE(mixer.Render(buffer, 2));
  EXPECT_EQ(buffer[0], Q15::Mul(1000 * 32768, 32700));
  EXPECT_EQ(buffer[3], Q15::Mul(-1000 * 32768, 32700));

  // Volume 0 silences but the node still reports the sound of its children.
  mixer.SetVolume(0);
  ASSERT_TRUE(mixer.Render(buffer, 2));
  EXPECT_EQ(std::vector<int32_t>(buffer, buffer + 4), std::vector<int32_t>(4, 0));

  AudioMixer empty("empty");
  EXPECT_FALSE(empty.Render(buffer, 2));
  ConstantModule silent(0, 0, false);
  empty.Insert(silent);
  EXPECT_FALSE(empty.Render(buffer, 2));
}

TEST(AudioMixer, NestedNodesSumTheirSubtrees) {
  AudioMixer top("top");
  AudioMixer left("left");
  AudioMixer right("right");
  ConstantModule a(1 * 32768, 2 * 32768);
  ConstantModule b(10 * 32768, 20 * 32768);
  ConstantModule c(100 * 32768, 200 * 32768);
  left.Insert(a);
  left.Insert(b);
  right.Insert(c);
  right.SetVolume(0x4000);
  top.Insert(left);
  top.Insert(right);
  int32_t buffer[2 * kFrames];
  ASSERT_TRUE(top.Render(buffer, kFrames));
  EXPECT_EQ(buffer[0], (11 + 50) * 32768);
  EXPECT_EQ(buffer[2 * kFrames - 1], (22 + 100) * 32768);
}

TEST(AudioMixer, RenderingWritesSoundAndSilenceToTheFile) {
  ScopedFileSystem files;
  AudioMixer mixer("test");
  mixer.SetFileRenderer("/render/mix.wav");
  ConstantModule loud(40000 * 32768, -3 * 32768);
  ConstantModule silent(0, 0, false);
  mixer.Insert(silent);

  mixer.EnableRendering(true);
  ASSERT_NE(mixer.GetWriter(), nullptr);
  WavFileWriter* writer = mixer.GetWriter();
  mixer.EnableRendering(true); // asking again keeps the same writer
  EXPECT_EQ(mixer.GetWriter(), writer);

  int32_t buffer[2 * 3];
  EXPECT_FALSE(mixer.Render(buffer, 3)); // silence: three frames of zeros
  EXPECT_EQ(std::vector<int32_t>(buffer, buffer + 6), std::vector<int32_t>(6, 0));
  mixer.Insert(loud);
  EXPECT_TRUE(mixer.Render(buffer, 2));
  mixer.EnableRendering(false);
  EXPECT_EQ(mixer.GetWriter(), nullptr);

  const std::string& file = files.fs.files["/render/mix.wav"];
  ASSERT_EQ(file.size(), 44u + 5 * 4);
  const int16_t* samples = reinterpret_cast<const int16_t*>(file.data() + 44);
  EXPECT_EQ(std::vector<int16_t>(samples, samples + 10),
            (std::vector<int16_t>{0, 0, 0, 0, 0, 0, 32767, -3, 32767, -3}));

  // A new start writes the file again from the beginning.
  mixer.EnableRendering(true);
  EXPECT_TRUE(mixer.Render(buffer, 1));
  mixer.EnableRendering(false);
  EXPECT_EQ(files.fs.files["/render/mix.wav"].size(), 44u + 4);
}

TEST(AudioMixer, LaterChildrenGetAScratchBufferLargeEnoughForLongerTicks) {
  AudioMixer mixer("test");
  ConstantModule a(1, 1);
  ConstantModule b(2, 2);
  mixer.Insert(a);
  mixer.Insert(b);
  std::vector<int32_t> small(2 * 10), large(2 * 5000);
  ASSERT_TRUE(mixer.Render(small.data(), 10));
  ASSERT_TRUE(mixer.Render(large.data(), 5000));
  EXPECT_EQ(large.back(), 3);
  ASSERT_TRUE(mixer.Render(small.data(), 10));
  // Once grown the scratch buffer is kept: the short tick reuses it.
  EXPECT_EQ(b.buffers[1], b.buffers[2]);
}

// The sum a node must give: children scaled on their own (nested nodes at their volume) and
// added with wrapping, then the node's own volume.
int32_t Scaled(int64_t value, int32_t gain) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>((value * gain) >> 15)));
}

int32_t Wrap(int64_t sum) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
}

TEST(AudioMixer, ManySoundingChildrenAtTheirOwnGains) {
  // More sounding children than one pass of the sum takes, each a node with a gain of its own,
  // some silent in between, and values whose scaled sum wraps.
  AudioMixer top("top");
  std::vector<std::unique_ptr<AudioMixer>> nodes;
  std::vector<std::unique_ptr<ConstantModule>> leaves;
  int64_t expectedLeft = 0;
  int64_t expectedRight = 0;
  for (int k = 0; k < 2 * AudioMixer::kMaxSources + 3; k++) {
    const bool sounds = k % 4 != 2;
    const int32_t left = (k * 7919 % 65536 - 32768) * 32768 + k;
    const int32_t right = INT32_MAX - k * 1234567;
    const int32_t gain = k % 5 == 0 ? Q15::kOne : 1000 + 3000 * k;
    leaves.push_back(std::make_unique<ConstantModule>(left, right, sounds));
    nodes.push_back(std::make_unique<AudioMixer>("node"));
    nodes.back()->Insert(*leaves.back());
    nodes.back()->SetVolume(gain);
    top.Insert(*nodes.back());
    if (sounds) {
      expectedLeft += Scaled(left, gain);
      expectedRight += Scaled(right, gain);
    }
  }
  top.SetVolume(0x6000);
  GuardedBuffer buffer;
  ASSERT_TRUE(top.Render(buffer.Frames(), kFrames));
  EXPECT_TRUE(buffer.GuardsIntact());
  for (int i = 0; i < kFrames; i++) {
    ASSERT_EQ(buffer.Frames()[2 * i], Scaled(Wrap(expectedLeft), 0x6000)) << i;
    ASSERT_EQ(buffer.Frames()[2 * i + 1], Scaled(Wrap(expectedRight), 0x6000)) << i;
  }
}

TEST(AudioMixer, ANodeWritingAFileAppliesItsOwnVolume) {
  // A child node that renders to a file gives its parent its scaled values, which the file
  // holds too; the parent does not apply that volume again.
  ScopedFileSystem files;
  AudioMixer top("top");
  AudioMixer bus("bus");
  AudioMixer other("other");
  ConstantModule a(20000 * 32768, -20000 * 32768);
  ConstantModule b(100 * 32768, 200 * 32768);
  bus.Insert(a);
  bus.SetVolume(0x4000);
  bus.SetFileRenderer("/render/bus.wav");
  other.Insert(b);
  other.SetVolume(0x2000);
  top.Insert(bus);
  top.Insert(other);
  bus.EnableRendering(true);
  int32_t buffer[2 * 2];
  ASSERT_TRUE(top.Render(buffer, 2));
  bus.EnableRendering(false);
  EXPECT_EQ(buffer[0], 10000 * 32768 + 25 * 32768);
  EXPECT_EQ(buffer[1], -10000 * 32768 + 50 * 32768);
  const std::string& file = files.fs.files["/render/bus.wav"];
  ASSERT_EQ(file.size(), 44u + 2 * 4);
  const int16_t* samples = reinterpret_cast<const int16_t*>(file.data() + 44);
  EXPECT_EQ(std::vector<int16_t>(samples, samples + 4),
            (std::vector<int16_t>{10000, -10000, 10000, -10000}));
}

} // namespace
