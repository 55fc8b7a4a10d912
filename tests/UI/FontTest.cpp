// The rules the font keeps.
#include "UI/Font.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Blank means that all eight row bytes are zero. The code indexes the font table directly, so
// callers must keep it in the range 0-127.
bool IsBlank(int code) {
  for (int row = 0; row < 8; row++) {
    if (Font::kGlyphRows[code][row] != 0) {
      return false;
    }
  }
  return true;
}

// Copies the eight rows into a vector so that the set below compares glyphs by content. Plain
// pointers into the table would all differ, even for identical glyphs.
std::vector<uint8_t> Glyph(int code) {
  return std::vector<uint8_t>(Font::kGlyphRows[code], Font::kGlyphRows[code] + 8);
}

} // namespace

TEST(Font, BlankCodesAndSpace) {
  EXPECT_TRUE(IsBlank(0));
  EXPECT_TRUE(IsBlank(0x20));
  for (int code = 26; code <= 31; code++) {
    EXPECT_TRUE(IsBlank(code)) << code;
  }
}

TEST(Font, EveryOtherGlyphHasInkAndIsDistinct) {
  std::set<std::vector<uint8_t>> seen;
  for (int code = 1; code < 128; code++) {
    // Codes 26-31 and the space are blank by the test above, so they would fail the ink check and
    // count as repeats of each other. Code 0 is left out by starting at 1.
    if ((code >= 26 && code <= 32)) {
      continue;
    }
    EXPECT_FALSE(IsBlank(code)) << code;
    EXPECT_TRUE(seen.insert(Glyph(code)).second) << "glyph " << code << " repeats another";
  }
}

TEST(Font, CapitalsAndDigitsLeaveTheEighthRowBlankAndDescendersUseIt) {
  for (int code = 'A'; code <= 'Z'; code++) {
    EXPECT_EQ(Font::kGlyphRows[code][7], 0) << static_cast<char>(code);
  }
  for (int code = '0'; code <= '9'; code++) {
    EXPECT_EQ(Font::kGlyphRows[code][7], 0) << static_cast<char>(code);
  }
  for (char c : std::string("gjpqy")) {
    EXPECT_NE(Font::kGlyphRows[static_cast<int>(c)][7], 0) << c;
  }
}

TEST(Font, TriangleIsFilledAndWidensDownward) {
  int previous = 0;
  int widest = 0;
  for (int row = 0; row < 8; row++) {
    uint8_t bits = Font::kGlyphRows[0x7F][row];
    int count = __builtin_popcount(bits);
    // Blank rows are skipped without touching the previous count, so a gap above or below the
    // triangle does not break the widening check.
    if (count == 0) {
      continue;
    }
    EXPECT_GE(count, previous) << row;
    // Filled: the ink of a row is one run without holes.
    if (bits != 0) {
      int lowest = __builtin_ctz(bits);
      // Shifting out the empty low bits must leave an unbroken run of ones. For 0x3C, lowest is 2
      // and count is 4, and 0x3C >> 2 is 15, which equals (1 << 4) - 1. A hole, as in 0x2C, gives
      // 11 against an expected 7.
      EXPECT_EQ(bits >> lowest, (1 << count) - 1) << row;
    }
    previous = count;
    widest = std::max(widest, count);
  }
  EXPECT_GE(widest, 7);
}

TEST(Font, SegmentedDigitsUseOnlySegmentPositions) {
  // The union of all the segmented digits is the figure 8; every digit is part of it.
  for (int digit = 0; digit < 10; digit++) {
    for (int row = 0; row < 8; row++) {
      EXPECT_EQ(Font::kGlyphRows[16 + digit][row] & ~Font::kGlyphRows[16 + 8][row], 0)
          << digit;
    }
  }
}

TEST(Font, PixelTableLayout) {
  const uint8_t* pixels = Font::PixelTable();
  for (int code : {0, int('A'), int('g'), 0x7F, 16}) {
    for (int row = 0; row < 8; row++) {
      for (int column = 0; column < 8; column++) {
        uint8_t expected = Font::IsInk(code, row, column) ? 0 : 1;
        // The table is one wide strip with all 128 glyphs side by side, so a pixel row is 128 * 8
        // = 1024 bytes. Row 2, column 3 of 'A' (65) is at 2048 + 520 + 3 = 2571.
        EXPECT_EQ(pixels[row * 1024 + code * 8 + column], expected);
      }
    }
  }
}
