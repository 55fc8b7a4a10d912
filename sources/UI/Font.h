// The built-in 8x8 font of 128 glyphs, read-only.
#pragma once

#include <cstdint>

namespace Font {

constexpr int kGlyphCount = 128;
constexpr int kGlyphSize = 8;
// Bytes per pixel row of the pixel layout: 8 for each of the 128 glyphs.
constexpr int kRowBytes = kGlyphCount * kGlyphSize;

// Row r of glyph c; bit 7 is the leftmost pixel, a set bit is ink.
extern const uint8_t kGlyphRows[kGlyphCount][kGlyphSize];

// One byte per pixel, 0 = ink and 1 = paper, as 8 pixel rows of 1024 bytes: row r of glyph
// c is the 8 bytes at r * 1024 + c * 8. Built on first use.
const uint8_t* PixelTable();

inline bool IsInk(int code, int row, int column) {
  return (kGlyphRows[code & 0x7F][row] & (0x80 >> column)) != 0;
}

} // namespace Font
