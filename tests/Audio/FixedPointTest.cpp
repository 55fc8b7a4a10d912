#include "Audio/FixedPoint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(FixedPoint, TickConversionLayouts) {
  const int32_t mix[6] = {1 * 32768, -1 * 32768, 2 * 32768, -2 * 32768, 50000 * 32768, 3 * 32768};
  int16_t out[8];
  std::fill(std::begin(out), std::end(out), int16_t(0x7777));
  EXPECT_TRUE(ConvertTickTo16(mix, 3, true, true, out));
  EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{1, -1, 2, -2, 32767, 3}));
  EXPECT_EQ(out[6], 0x7777);

  EXPECT_TRUE(ConvertTickTo16(mix, 3, true, false, out));
  EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{1, 2, 32767, -1, -2, 3}));

  EXPECT_FALSE(ConvertTickTo16(mix, 2, true, true, out));
  EXPECT_FALSE(ConvertTickTo16(mix, 3, false, true, out));
  EXPECT_EQ(std::vector<int16_t>(out, out + 7), (std::vector<int16_t>{0, 0, 0, 0, 0, 0, 0x7777}));
}

} // namespace

namespace {

// A small deterministic generator for the tables of values below.
struct Lcg {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state;
  }
};

// Values that stress the products: the ends of the 32-bit range, the 16-bit limits of the
// graph, signs, and arbitrary words.
int32_t StressValue(Lcg& random) {
  static const int32_t kEdges[] = {
      INT32_MIN,     INT32_MIN + 1,     INT32_MAX,     INT32_MAX - 1,     0,      1,
      -1,            Q15::kPathMax,     Q15::kPathMax + 1, Q15::kPathMin, Q15::kPathMin - 1,
      0x7FFF,        -0x8000,           0x40000000,    -0x40000000};
  const uint32_t pick = random.Next();
  if (pick % 4 == 0) {
    return kEdges[(pick >> 8) % (sizeof(kEdges) / sizeof(kEdges[0]))];
  }
  return static_cast<int32_t>(random.Next());
}

// The sum written out as the graph defines it: each source scaled in 64 bits, shifted by 15,
// cut to 32 bits, and the results added with wrapping; a mono source gives both values of a
// frame its one value.
int32_t ExpectedSum(const std::vector<std::vector<int32_t>>& values,
                    const std::vector<int32_t>& gains, size_t index,
                    const std::vector<bool>& mono = {}) {
  uint32_t sum = 0;
  for (size_t k = 0; k < values.size(); k++) {
    const bool isMono = k < mono.size() && mono[k];
    const int64_t product = static_cast<int64_t>(values[k][isMono ? index / 2 : index]) * gains[k];
    sum += static_cast<uint32_t>(static_cast<uint64_t>(product >> 15));
  }
  return static_cast<int32_t>(sum);
}

TEST(FixedPoint, ScaledSumsEqualTheSumOfScaledSources) {
  // Gains a node can have: unity, the master volume's steps, silence, and words far outside
  // the Q15 range (only a hand-made value), including negative ones.
  const int32_t gainTable[] = {0x8000,  32700,      327 * 37, 0,       1,         0x7FFF,
                               0x10000, 0x7FFFFFFF, -1,       -0x8000, INT32_MIN, 12345};
  Lcg random{7};
  for (int round = 0; round < 400; round++) {
    const int sourceCount = 1 + static_cast<int>(random.Next() % 20);
    // Every third round has mono sources among the stereo ones, over an even count.
    const bool monos = round % 3 == 0;
    const int count = static_cast<int>(random.Next() % 70) & (monos ? ~1 : ~0);
    // Most rounds keep the gains at zero and above, which the vector forms take; some keep
    // them from 0 to unity, which has a vector form of its own.
    const bool negatives = round % 5 == 4;
    const bool upToUnity = round % 5 == 1 || round % 5 == 2;
    std::vector<std::vector<int32_t>> values(sourceCount, std::vector<int32_t>(count + 3));
    std::vector<int32_t> gains(sourceCount);
    std::vector<ScaledSource> sources(sourceCount);
    std::vector<bool> mono(sourceCount, false);
    for (int k = 0; k < sourceCount; k++) {
      mono[k] = monos && random.Next() % 2 == 0;
      for (int32_t& value : values[k]) {
        value = StressValue(random);
      }
      do {
        gains[k] = gainTable[random.Next() % (sizeof(gainTable) / sizeof(gainTable[0]))];
      } while ((!negatives && gains[k] < 0) || (upToUnity && (gains[k] < 0 || gains[k] > 0x8000)));
      sources[k] = ScaledSource{values[k].data(), gains[k], mono[k]};
    }
    std::vector<int32_t> out(count + 3, 0x5A5A5A5A);
    SumScaled(out.data(), sources.data(), sourceCount, count);
    std::vector<int32_t> plain(count + 3, 0x5A5A5A5A);
    SumScaledPlain(plain.data(), sources.data(), sourceCount, count);
    for (int i = 0; i < count; i++) {
      ASSERT_EQ(out[i], ExpectedSum(values, gains, i, mono))
          << "round " << round << ", value " << i << " of " << count << ", " << sourceCount
          << " sources";
    }
    EXPECT_EQ(plain, out) << "round " << round;
    // Nothing past the count is touched.
    for (int i = count; i < count + 3; i++) {
      EXPECT_EQ(out[i], 0x5A5A5A5A) << "round " << round;
    }
  }
}

TEST(FixedPoint, ScaledSumIntoItsFirstSource) {
  Lcg random{11};
  for (int count : {1, 4, 15, 16, 17, 33, 1838}) {
    std::vector<int32_t> first(count), second(count);
    for (int i = 0; i < count; i++) {
      first[i] = StressValue(random);
      second[i] = StressValue(random);
    }
    const std::vector<std::vector<int32_t>> copies = {first, second};
    const ScaledSource sources[] = {{first.data(), 32700}, {second.data(), 0x8000}};
    SumScaled(first.data(), sources, 2, count);
    for (int i = 0; i < count; i++) {
      ASSERT_EQ(first[i], ExpectedSum(copies, {32700, 0x8000}, i)) << count << " values, " << i;
    }
    // One source at a gain: the node's volume applied in place.
    std::vector<int32_t> alone = copies[1];
    const ScaledSource scaled{alone.data(), 0x4000};
    SumScaled(alone.data(), &scaled, 1, count);
    for (int i = 0; i < count; i++) {
      ASSERT_EQ(alone[i], Q15::Mul(copies[1][i], 0x4000)) << count << " values, " << i;
    }
    if (count % 2 != 0) {
      continue;
    }
    // A mono source that is out itself: its frames fill the first half of out, which the sum
    // then fills with both sides of every frame.
    for (int32_t monoGain : {0x8000, 0x5000, 0x10000}) {
      std::vector<int32_t> shared(copies[0].begin(), copies[0].end());
      const std::vector<int32_t> frames(shared.begin(), shared.begin() + count / 2);
      const ScaledSource both[] = {{shared.data(), monoGain, true}, {second.data(), 0x3000}};
      SumScaled(shared.data(), both, 2, count);
      for (int i = 0; i < count; i++) {
        ASSERT_EQ(shared[i], Q15::Add(Q15::Mul(frames[i / 2], monoGain), Q15::Mul(second[i], 0x3000)))
            << count << " values, mono gain " << monoGain << ", value " << i;
      }
    }
  }
}

TEST(FixedPoint, TickConversionOfEveryLaneAndTail) {
  Lcg random{3};
  for (int frames = 1; frames <= 21; frames++) {
    const int count = 2 * frames;
    // Values in range everywhere but one, which moves through every position in turn; then a
    // tick of arbitrary words.
    for (int clipAt = -1; clipAt <= count; clipAt++) {
      std::vector<int32_t> mix(count);
      for (int32_t& value : mix) {
        const uint32_t span =
            static_cast<uint32_t>(Q15::kPathMax) - static_cast<uint32_t>(Q15::kPathMin);
        value =
            static_cast<int32_t>(static_cast<uint32_t>(Q15::kPathMin) + random.Next() % (span + 1));
      }
      if (clipAt >= 0 && clipAt < count) {
        mix[clipAt] = (clipAt % 2 == 0) ? Q15::kPathMax + 1 : Q15::kPathMin - 1;
      }
      if (clipAt == count) {
        for (int32_t& value : mix) {
          value = StressValue(random);
        }
      }
      std::vector<int16_t> out(count + 1, 0x7777);
      const bool clipped = ConvertTickTo16(mix.data(), frames, true, true, out.data());
      bool expectedClip = false;
      for (int i = 0; i < count; i++) {
        const int32_t v = mix[i];
        const int16_t expected = v > Q15::kPathMax
                                     ? 32767
                                     : (v < Q15::kPathMin ? -32768 : static_cast<int16_t>(v >> 15));
        expectedClip = expectedClip || v > Q15::kPathMax || v < Q15::kPathMin;
        ASSERT_EQ(out[i], expected) << frames << " frames, value " << i << ": " << v;
      }
      EXPECT_EQ(clipped, expectedClip) << frames << " frames, clip at " << clipAt;
      EXPECT_EQ(out[count], 0x7777);
    }
  }
}

} // namespace
