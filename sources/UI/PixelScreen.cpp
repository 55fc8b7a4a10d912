/*
 * Draws rectangles and glyphs into a pixel array and records, per band of eight rows, the
 * horizontal span touched. Drawing clips first, writes the pixels, then calls MarkDirty. A reader
 * takes the spans from DirtyBand and calls ClearDirty once it has used them. Glyphs come from
 * prepared blocks when the colours match, otherwise from the font's bits.
 */
#include "UI/PixelScreen.h"

#include "UI/Font.h"

#include <algorithm>
#include <cstring>

PixelScreen::PixelScreen(bool cacheFonts, RGBColor cachedPaper, RGBColor cachedInk)
    : cacheFonts_(cacheFonts), cachedPaper_(Map(cachedPaper)), cachedInk_(Map(cachedInk)) {
  std::fill(std::begin(pixels_), std::end(pixels_), 0u);
  if (cacheFonts_) {
    for (int code = 0; code < 128; code++) {
      for (int row = 0; row < 8; row++) {
        for (int column = 0; column < 8; column++) {
          cache_[code][row * 8 + column] =
              Font::IsInk(code, row, column) ? cachedInk_ : cachedPaper_;
        }
      }
    }
  }
  // ClearDirty has to come first: the band arrays have no initial values, and MarkDirty takes
  // minimum and maximum against them.
  ClearDirty();
  MarkDirty(0, 0, kScreenWidth, kScreenHeight);
}

void PixelScreen::FillBackground(RGBColor color) {
  // The colour is kept as well as painted, because EraseRect and the paper of later glyphs use it.
  background_ = Map(color);
  std::fill(std::begin(pixels_), std::end(pixels_), background_);
  MarkDirty(0, 0, kScreenWidth, kScreenHeight);
}

void PixelScreen::Fill(ScreenRect rect, uint32_t pixel) {
  int left = std::max(0, rect.left);
  int top = std::max(0, rect.top);
  int right = std::min(kScreenWidth, rect.right);
  int bottom = std::min(kScreenHeight, rect.bottom);
  // A rectangle that is empty or wholly outside the picture leaves the dirty state untouched.
  if (left >= right || top >= bottom) {
    return;
  }
  for (int y = top; y < bottom; y++) {
    std::fill(pixels_ + y * kScreenWidth + left, pixels_ + y * kScreenWidth + right, pixel);
  }
  MarkDirty(left, top, right, bottom);
}

void PixelScreen::PutChar(char c, ScreenPoint point, const TextStyle& style) {
  if (point.x < 0 || point.y < 0 || point.x >= kScreenWidth || point.y >= kScreenHeight) {
    return;
  }
  int code = static_cast<unsigned char>(c);
  // A glyph at x = 316 keeps 320 - 316 = 4 columns; without this limit it would run into the next
  // pixel row.
  int columns = std::min(8, kScreenWidth - point.x);
  int rows = std::min(8, kScreenHeight - point.y);
  glyphsDrawn_++;
  uint32_t* origin = pixels_ + point.y * kScreenWidth + point.x;
  // The cached blocks hold the cached ink on the cached paper, so they serve only while the
  // screen's paper is that colour too.
  if (cacheFonts_ && code < 128 && style.invert == 0 && drawColor_ == cachedInk_ &&
      background_ == cachedPaper_) {
    cachedGlyphsDrawn_++;
    for (int row = 0; row < rows; row++) {
      // Copied row by row, since picture rows are kScreenWidth pixels apart and block rows eight.
      std::memcpy(origin + row * kScreenWidth, &cache_[code][row * 8],
                  static_cast<size_t>(columns) * sizeof(uint32_t));
    }
  } else {
    // A pixel takes the drawing colour when it is ink in normal video or paper in inverse
    // video, and the background colour otherwise.
    bool inkIsDrawn = style.invert == 0;
    for (int row = 0; row < rows; row++) {
      // Codes above 127 have no font rows. With zero bits they come out as plain background, or as
      // a solid block of the drawing colour in inverse video.
      uint8_t bits = code < 128 ? Font::kGlyphRows[code][row] : 0;
      uint32_t* line = origin + row * kScreenWidth;
      for (int column = 0; column < columns; column++) {
        bool ink = (bits & (0x80 >> column)) != 0;
        line[column] = ink == inkIsDrawn ? drawColor_ : background_;
      }
    }
  }
  MarkDirty(point.x, point.y, point.x + columns, point.y + rows);
}

void PixelScreen::PutString(const char* text, ScreenPoint point, const TextStyle& style) {
  if (text == nullptr) {
    return;
  }
  for (const char* c = text; *c != '\0'; c++) {
    PutChar(*c, point, style);
    // There is no wrapping: characters starting past the right edge are dropped by PutChar.
    point.x += 8;
  }
}

ScreenRect PixelScreen::DirtyBand(int band) const {
  if (band < 0 || band >= kBandCount || bandLeft_[band] >= bandRight_[band]) {
    return ScreenRect{};
  }
  return ScreenRect{bandLeft_[band], band * 8, bandRight_[band], band * 8 + 8};
}

void PixelScreen::ClearDirty() {
  for (int band = 0; band < kBandCount; band++) {
    // An inverted span, left at the maximum and right at 0, means untouched, and the first mark
    // replaces both ends.
    bandLeft_[band] = kScreenWidth;
    bandRight_[band] = 0;
  }
  dirty_ = false;
}

void PixelScreen::MarkDirty(int left, int top, int right, int bottom) {
  // Right and bottom are exclusive, hence bottom - 1. A glyph at y = 4 ends at 12 and marks bands
  // 0 and 1, as 11 / 8 is 1. A band holds one span, so two separate changes also cover the gap
  // between them.
  for (int band = top / 8; band <= (bottom - 1) / 8 && band < kBandCount; band++) {
    bandLeft_[band] = std::min(bandLeft_[band], left);
    bandRight_[band] = std::max(bandRight_[band], right);
  }
  dirty_ = true;
}
