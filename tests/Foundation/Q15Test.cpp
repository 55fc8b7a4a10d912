// The fixed-point helpers of the audio path: extremes, negatives and the conversions.
#include "Foundation/Q15.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Q15, MultiplyIsA64BitProductShiftedArithmetically) {
  struct Case {
    int32_t x, g, expected;
  };
  const Case cases[] = {
      {0x40000000, 0x8000, 0x40000000}, // unity keeps every value
      {-0x40000000, 0x8000, -0x40000000},
      {-1, 1, -1}, // arithmetic shift rounds towards -inf
      {1, 1, 0},
      {-32768 * 32768, 32768, -32768 * 32768}, // the most negative sample at unity
      {32767 * 32768, 16384, 32767 * 16384},   // half gain
      {std::numeric_limits<int32_t>::min(), 0x8000, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<int32_t>::max(), 0x10000, -2}, // low 32 bits of 2^32 - 2
      {std::numeric_limits<int32_t>::min(), -0x8000, std::numeric_limits<int32_t>::min()},
      {-3, 0x4000, -2}, // -1.5 rounds down to -2
      {1000 * 32768, 0x4000, 500 * 32768},
      {-32768 * 32768, 327 * 100, -32700 * 32768}, // master 100
      {Q15::kPathMax, 0x8000, Q15::kPathMax},
      // The product no longer fits 32 bits after the shift; the low 32 bits are kept.
      {0x40000000, 0x10000, static_cast<int32_t>(0x80000000u)},
      {123456, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Q15::Mul(c.x, c.g), c.expected) << c.x << " x " << c.g;
  }
}

TEST(Q15, SumsWrapInThirtyTwoBits) {
  EXPECT_EQ(Q15::Add(std::numeric_limits<int32_t>::max(), 1), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Q15::Sub(std::numeric_limits<int32_t>::min(), 1), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Q15::Neg(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Q15::Add(-5, 3), -2);
}

TEST(Q15, SaturationAndClampToSixteenBitsAtTheExactLimits) {
  struct Case {
    int32_t value;
    int16_t sample;
    bool clipped;
  } cases[] = {
      {32767 * 32768, 32767, false},
      {32767 * 32768 + 1, 32767, true},
      {-32768 * 32768, -32768, false},
      {-32768 * 32768 - 1, -32768, true},
      {40000 * 32768, 32767, true},
      {-1, -1, false},
      {32767, 0, false},
      {INT32_MAX, 32767, true},
      {INT32_MIN, -32768, true},
  };
  for (const Case& c : cases) {
    bool clipped = false;
    EXPECT_EQ(Q15::Saturate16(c.value, clipped), c.sample) << c.value;
    EXPECT_EQ(clipped, c.clipped) << c.value;
    // The clamp gives the same samples, without a flag.
    EXPECT_EQ(Q15::Clamp16(c.value), c.sample) << c.value;
  }
}

TEST(Q15, TruncationTowardsZeroIsTotal) {
  EXPECT_EQ(Q15::Truncate(2.9f), 2);
  EXPECT_EQ(Q15::Truncate(-2.9f), -2);
  EXPECT_EQ(Q15::Truncate(1e20f), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Q15::Truncate(-1e20), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Q15::Truncate(std::nanf("")), 0);
  EXPECT_EQ(Q15::Truncate(std::numeric_limits<float>::infinity()),
            std::numeric_limits<int32_t>::max());
}
