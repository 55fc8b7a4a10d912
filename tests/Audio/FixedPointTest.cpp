#include "Audio/FixedPoint.h"

#include <gtest/gtest.h>

namespace {

TEST(FixedPoint, MultiplyQ15KeepsSignAndLowBits) {
  struct Case {
    int32_t value;
    int32_t gain;
    int32_t expected;
  } cases[] = {
      {1000 * 32768, 0x8000, 1000 * 32768},
      {1000 * 32768, 0x4000, 500 * 32768},
      {-3, 0x4000, -2}, // arithmetic shift rounds toward minus infinity
      {-32768 * 32768, 327 * 100, -32700 * 32768},
      {kGraphMax, 0x8000, kGraphMax},
      // The product no longer fits 32 bits after the shift; the low 32 bits are kept.
      {0x40000000, 0x10000, static_cast<int32_t>(0x80000000u)},
      {123456, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MultiplyQ15(c.value, c.gain), c.expected) << c.value << " x " << c.gain;
  }
}

TEST(FixedPoint, SaturationAtTheExactLimits) {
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
    EXPECT_EQ(SaturateTo16(c.value, clipped), c.sample) << c.value;
    EXPECT_EQ(clipped, c.clipped) << c.value;
    EXPECT_EQ(ClampTo16(c.value), c.sample) << c.value;
  }
}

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
