// The 320x240 picture the program draws, in our own memory: 0x00RRGGBB per pixel. Every
// glyph and rectangle is clipped to the picture, and the bands of 8 pixel rows that drawing
// touched are remembered, so that the platform window copies only what changed to the
// display. Main thread.
#pragma once

#include "UI/GUITypes.h"

#include <cstdint>

class PixelScreen {
public:
  static constexpr int kBandCount = kScreenHeight / 8;

  // With cacheFonts, glyphs in the cached ink on the cached paper are copied from
  // pre-drawn blocks instead of being drawn pixel by pixel.
  PixelScreen(bool cacheFonts, RGBColor cachedPaper, RGBColor cachedInk);

  void FillBackground(RGBColor color);
  void SelectColor(RGBColor color) { drawColor_ = Map(color); }
  void EraseRect(ScreenRect rect) { Fill(rect, background_); }
  void FillRect(ScreenRect rect) { Fill(rect, drawColor_); }
  // The parts of a glyph outside the picture are not drawn. Codes above 127 draw as paper.
  void PutChar(char c, ScreenPoint point, const TextStyle& style);
  void PutString(const char* text, ScreenPoint point, const TextStyle& style);

  const uint32_t* Pixels() const { return pixels_; }
  uint32_t Pixel(int x, int y) const { return pixels_[y * kScreenWidth + x]; }

  // The changed part of a band of 8 rows (empty when nothing changed), in pixels.
  ScreenRect DirtyBand(int band) const;
  bool IsDirty() const { return dirty_; }
  void ClearDirty();

  // Glyphs drawn since construction, for tests and measurements.
  long GetGlyphsDrawn() const { return glyphsDrawn_; }
  long GetCachedGlyphsDrawn() const { return cachedGlyphsDrawn_; }

  static uint32_t Map(RGBColor color) {
    return static_cast<uint32_t>(color.red & 0xFF) << 16 |
           static_cast<uint32_t>(color.green & 0xFF) << 8 | (color.blue & 0xFF);
  }

private:
  void Fill(ScreenRect rect, uint32_t pixel);
  void MarkDirty(int left, int top, int right, int bottom);

  uint32_t pixels_[kScreenWidth * kScreenHeight];
  uint32_t drawColor_ = 0;
  uint32_t background_ = 0;
  bool cacheFonts_;
  uint32_t cachedPaper_;
  uint32_t cachedInk_;
  // Every glyph drawn in the cached ink on the cached paper, 8 rows of 8 pixels.
  uint32_t cache_[128][64];
  int32_t bandLeft_[kBandCount];
  int32_t bandRight_[kBandCount];
  bool dirty_ = false;
  long glyphsDrawn_ = 0;
  long cachedGlyphsDrawn_ = 0;
};
