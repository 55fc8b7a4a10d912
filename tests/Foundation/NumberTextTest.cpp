/*
 * Pins down number parsing, formatting and truncation at their edge cases: trailing junk, null,
 * overflow, NaN and negative zero.
 */
#include "Foundation/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(NumberText, ReadsLikeTheCLibraryWithoutItsUndefinedCases) {
  EXPECT_EQ(NumberText::ToInt(" \t-17x"), -17);
  // Text beyond the range is held at the nearest limit instead of wrapping.
  EXPECT_EQ(NumberText::ToInt("-99999999999"), INT32_MIN);
  EXPECT_EQ(NumberText::ToInt(nullptr), 0);
  EXPECT_DOUBLE_EQ(NumberText::ToDouble("  -1.25e1junk"), -12.5);
  EXPECT_DOUBLE_EQ(NumberText::ToDouble(".5"), 0.5);
  EXPECT_DOUBLE_EQ(NumberText::ToDouble("x1"), 0.0);
}

TEST(NumberText, FormatsAndTruncates) {
  char buffer[64];
  NumberText::FormatFloat(-0.0000004, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "-0.000000");
  NumberText::FormatFloat(3.4028234663852886e38, buffer, sizeof(buffer));
  // The largest float has 39 integer digits, then a point and 6 decimals: 39 + 1 + 6 = 46.
  EXPECT_EQ(std::string(buffer).size(), 46u);
  NumberText::FormatInt(INT32_MIN, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "-2147483648");
  EXPECT_EQ(NumberText::TruncateToInt(1e20), INT32_MAX);
  EXPECT_EQ(NumberText::TruncateToInt(-1e20), INT32_MIN);
  EXPECT_EQ(NumberText::TruncateToInt(std::nan("")), 0);
  EXPECT_EQ(NumberText::TruncateToInt(-2.9), -2);
}

} // namespace
