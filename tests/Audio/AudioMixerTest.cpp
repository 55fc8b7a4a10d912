#include "Audio/AudioMixer.h"
#include "Audio/WavFileWriter.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(buffer[0], MultiplyQ15(1000 * 32768, 32700));
  EXPECT_EQ(buffer[3], MultiplyQ15(-1000 * 32768, 32700));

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

} // namespace
