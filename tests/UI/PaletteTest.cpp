// The colour value rule and the palette's defaults and lookup.
#include "System/Config.h"
#include "UI/Palette.h"

#include <gtest/gtest.h>

namespace {

void Expect(RGBColor color, int red, int green, int blue) {
  EXPECT_EQ(color.red, red);
  EXPECT_EQ(color.green, green);
  EXPECT_EQ(color.blue, blue);
}

} // namespace

TEST(Palette, ColorValueRule) {
  struct Case {
    const char* text;
    int red, green, blue;
  };
  // Each pair of characters is first digit * 16 + second digit, modulo 256. In "1D", 'D' is 68 -
  // 0x37 = 13, giving 16 + 13 = 29. In "a0" the result is 672 % 256 = 160, and in "/0" it is -16,
  // which becomes 240. Text with too few characters gives black.
  const Case cases[] = {
      {"1D0A1F", 0x1D, 0x0A, 0x1F},
      {"FFFFFF", 255, 255, 255},
      {"000000", 0, 0, 0},
      // A lower-case letter counts as its code minus 0x37: "a" is 42, so "a0" is 672 % 256.
      {"a00000", 672 % 256, 0, 0},
      {"0a0000", 42, 0, 0},
      // Characters below '0' give negative digits, taken modulo 256.
      {"/00000", 240, 0, 0},
      {"short", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Expect(Palette::ParseColor(c.text), c.red, c.green, c.blue);
  }
  Expect(Palette::ParseColor(nullptr), 0, 0, 0);
}

TEST(Palette, DefaultsAndIndexesAboveTheTable) {
  Palette palette;
  Expect(palette.Get(COLOR_BACKGROUND), 0x1D, 0x0A, 0x1F);
  Expect(palette.Get(COLOR_FOREGROUND), 0xF5, 0xEB, 0xFF);
  Expect(palette.Get(COLOR_GREEN), 0x00, 0xFF, 0x00);
  Expect(palette.Get(COLOR_ROW2), 0xFF, 0x00, 0xFF);
  // The foreground is changed first, so the next two checks show that high indexes follow its
  // current value and not its default.
  palette.Set(COLOR_FOREGROUND, RGBColor{1, 2, 3});
  Expect(palette.Get(12), 1, 2, 3);
  Expect(palette.Get(127), 1, 2, 3);
}

TEST(Palette, ConfiguredColoursReplaceTheirEntries) {
  char program[] = "test";
  char foreground[] = "FOREGROUND=102030";
  char cursor[] = "CURSORCOLOR=FF8000";
  char* argv[] = {program, foreground, cursor};
  // The arguments must be processed before ReadConfig, which takes the colours from the same
  // Config instance. The count of 3 includes the program name.
  Config::GetInstance()->ProcessArguments(3, argv);
  Palette palette;
  palette.ReadConfig();
  Expect(palette.Get(COLOR_FOREGROUND), 0x10, 0x20, 0x30);
  Expect(palette.Get(COLOR_CURSOR), 0xFF, 0x80, 0x00);
  // No argument names these two entries, so reading the configuration must leave them as they
  // were.
  Expect(palette.Get(COLOR_HICOLOR1), 0xB7, 0x50, 0xD1);
  Expect(palette.Get(COLOR_GREEN), 0x00, 0xFF, 0x00);
}
