// The ten screen colours that views choose by index, read from the configuration when the
// application window is built. Main thread.
#pragma once

#include "UI/GUITypes.h"

#include <cstdint>

enum ColorIndex : uint8_t {
  COLOR_BACKGROUND = 0,
  COLOR_FOREGROUND = 1,
  COLOR_HICOLOR1 = 2,
  COLOR_HICOLOR2 = 3,
  COLOR_GREEN = 4,
  COLOR_CURSOR = 5,
  COLOR_SONGVIEW_FE = 6,
  COLOR_SONGVIEW_00 = 7,
  COLOR_ROW1 = 8,
  COLOR_ROW2 = 9,
};

class Palette {
public:
  static constexpr int kColorCount = 10;

  // The built-in colours.
  Palette();

  // Replaces the colours whose keys the configuration has ("BACKGROUND", "FOREGROUND",
  // "SONGVIEW_FE", "SONGVIEW_00", "HICOLOR1", "HICOLOR2", "CURSORCOLOR", "ROWCOLOR1",
  // "ROWCOLOR2", in that order).
  void ReadConfig();

  // Any index above the table is drawn in the foreground colour.
  RGBColor Get(int index) const;
  void Set(int index, RGBColor color);

  // Six characters RRGGBB: a character above 0x40 counts as its code minus 0x37, any other
  // as its code minus 0x30, and each component is (first * 16 + second) modulo 256. Lower-case
  // letters therefore do not read as hexadecimal. A text shorter than six characters gives
  // black.
  static RGBColor ParseColor(const char* text);

private:
  RGBColor colors_[kColorCount];
};
