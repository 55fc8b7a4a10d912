// Drawing glyphs into the picture: the ink and paper rule, clipping at the edges, the glyph
// cache and the record of changed bands.
#include "UI/Font.h"
#include "UI/PixelScreen.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The three channels of each colour differ, so a mix-up of red, green and blue in the mapping
// would change the pixel value.
constexpr RGBColor kPaper{0x11, 0x22, 0x33};
constexpr RGBColor kInk{0xEE, 0xDD, 0xCC};
constexpr RGBColor kOther{0x40, 0x80, 0xC0};

// Builds a screen whose current paper and ink are the same pair that the constructor receives.
// With the cache on, this is the state in which cached glyphs can be used; tests then change one
// colour at a time to leave it.
std::unique_ptr<PixelScreen> Screen(bool cache) {
  auto screen = std::make_unique<PixelScreen>(cache, kPaper, kInk);
  screen->FillBackground(kPaper);
  screen->SelectColor(kInk);
  return screen;
}

// The glyph drawn at (x, y) is exactly the font's, in the given ink and paper.
void ExpectGlyph(const PixelScreen& screen, int code, int x, int y, uint32_t ink,
                 uint32_t paper) {
  for (int row = 0; row < 8; row++) {
    for (int column = 0; column < 8; column++) {
      uint32_t expected = Font::IsInk(code, row, column) ? ink : paper;
      // A fatal assertion ends this helper at the first wrong pixel, so a bad glyph gives one
      // message and not up to 64. It does not end the calling test.
      ASSERT_EQ(screen.Pixel(x + column, y + row), expected)
          << "code " << code << " row " << row << " column " << column;
    }
  }
}

} // namespace

TEST(PixelScreen, NormalAndInverseVideo) {
  auto screen = Screen(false);
  screen->PutChar('A', ScreenPoint{8, 8}, TextStyle{0});
  ExpectGlyph(*screen, 'A', 8, 8, PixelScreen::Map(kInk), PixelScreen::Map(kPaper));
  screen->PutChar('A', ScreenPoint{16, 8}, TextStyle{1});
  ExpectGlyph(*screen, 'A', 16, 8, PixelScreen::Map(kPaper), PixelScreen::Map(kInk));
}

TEST(PixelScreen, GlyphsAreClippedAtTheEdges) {
  auto screen = Screen(false);
  uint32_t paper = PixelScreen::Map(kPaper);
  uint32_t ink = PixelScreen::Map(kInk);
  // The filled box has ink in columns 1-6 of rows 1-6.
  screen->PutChar(9, ScreenPoint{316, 0}, TextStyle{0});
  // At x = 316 only columns 0-3 fit, so the box's ink shows at x = 317-319. Pixel (319, 6) is
  // column 3 of row 6.
  EXPECT_EQ(screen->Pixel(317, 1), ink);
  EXPECT_EQ(screen->Pixel(319, 6), ink);
  // Nothing wraps onto the start of the next rows.
  for (int row = 0; row < 8; row++) {
    for (int column = 0; column < 8; column++) {
      EXPECT_EQ(screen->Pixel(column, row), paper);
    }
  }
  screen->PutChar(9, ScreenPoint{100, 236}, TextStyle{0});
  // At y = 236 only rows 0-3 fit, so the ink runs from y = 237 to the last row, 239.
  EXPECT_EQ(screen->Pixel(101, 237), ink);
  EXPECT_EQ(screen->Pixel(101, 239), ink);
  // Points off the picture draw nothing.
  screen->ClearDirty();
  // A glyph that starts at a negative coordinate is dropped whole, even though seven of its
  // columns or rows would lie on the picture. The unchanged dirty state is the evidence for all
  // four calls.
  screen->PutChar(9, ScreenPoint{-1, 10}, TextStyle{0});
  screen->PutChar(9, ScreenPoint{10, -1}, TextStyle{0});
  screen->PutChar(9, ScreenPoint{320, 10}, TextStyle{0});
  screen->PutChar(9, ScreenPoint{10, 240}, TextStyle{0});
  EXPECT_FALSE(screen->IsDirty());
  EXPECT_EQ(screen->Pixel(0, 10), paper);
  EXPECT_EQ(screen->Pixel(10, 0), paper);
}

TEST(PixelScreen, RectanglesAreClipped) {
  auto screen = Screen(false);
  screen->SelectColor(kOther);
  screen->FillRect(ScreenRect{310, 230, 400, 300});
  EXPECT_EQ(screen->Pixel(319, 239), PixelScreen::Map(kOther));
  EXPECT_EQ(screen->Pixel(309, 239), PixelScreen::Map(kPaper));
  // Erasing paints the background colour although kOther is still selected. The corner beyond
  // (315, 235) keeps the earlier fill.
  screen->EraseRect(ScreenRect{-5, -5, 315, 235});
  EXPECT_EQ(screen->Pixel(312, 232), PixelScreen::Map(kPaper));
  EXPECT_EQ(screen->Pixel(316, 236), PixelScreen::Map(kOther));
}

TEST(PixelScreen, CachedGlyphsMatchDrawnOnesIncludingTheTriangle) {
  auto cached = Screen(true);
  auto drawn = Screen(false);
  for (int code = 0; code < 128; code++) {
    // Forty glyphs fill a row of the picture, so 128 codes take four rows. Code 127 lands in
    // column 7 of row 3, at (56, 24), and the comparison below needs only y < 32.
    ScreenPoint point{(code % 40) * 8, (code / 40) * 8};
    cached->PutChar(static_cast<char>(code), point, TextStyle{0});
    drawn->PutChar(static_cast<char>(code), point, TextStyle{0});
  }
  // The counters prove that the two screens took different paths. Without them the pixel
  // comparison could pass by comparing direct drawing with itself.
  EXPECT_EQ(cached->GetCachedGlyphsDrawn(), 128);
  EXPECT_EQ(drawn->GetCachedGlyphsDrawn(), 0);
  for (int y = 0; y < 32; y++) {
    for (int x = 0; x < 320; x++) {
      ASSERT_EQ(cached->Pixel(x, y), drawn->Pixel(x, y)) << x << "," << y;
    }
  }
  ExpectGlyph(*cached, 0x7F, (127 % 40) * 8, (127 / 40) * 8, PixelScreen::Map(kInk),
              PixelScreen::Map(kPaper));
}

TEST(PixelScreen, CacheServesOnlyTheCachedColours) {
  auto screen = Screen(true);
  // Another ink, or inverse video: drawn pixel by pixel.
  screen->SelectColor(kOther);
  screen->PutChar('B', ScreenPoint{0, 0}, TextStyle{0});
  screen->SelectColor(kInk);
  screen->PutChar('B', ScreenPoint{8, 0}, TextStyle{1});
  EXPECT_EQ(screen->GetCachedGlyphsDrawn(), 0);
  ExpectGlyph(*screen, 'B', 0, 0, PixelScreen::Map(kOther), PixelScreen::Map(kPaper));
  // The cached ink on another paper: the cached blocks would show the wrong paper.
  screen->FillBackground(kOther);
  // The ink selected before the inverse glyph is still kInk here, so the paper alone is what rules
  // out the cache.
  screen->PutChar('B', ScreenPoint{16, 0}, TextStyle{0});
  EXPECT_EQ(screen->GetCachedGlyphsDrawn(), 0);
  ExpectGlyph(*screen, 'B', 16, 0, PixelScreen::Map(kInk), PixelScreen::Map(kOther));
}

TEST(PixelScreen, CodesAboveTheFontDrawAsPaper) {
  auto screen = Screen(true);
  // 0xC1 is 'A' with the top bit set. Masking that bit off would draw an 'A', so comparing with
  // the blank space glyph shows that the code is not folded into the font's range.
  screen->PutChar(static_cast<char>(0xC1), ScreenPoint{0, 0}, TextStyle{0});
  ExpectGlyph(*screen, ' ', 0, 0, PixelScreen::Map(kInk), PixelScreen::Map(kPaper));
}

TEST(PixelScreen, ChangedBands) {
  auto screen = Screen(false);
  // Filling the background during setup must not count as a change, so the record is emptied
  // before the drawing under test.
  screen->ClearDirty();
  screen->PutString("AB", ScreenPoint{8, 16}, TextStyle{0});
  screen->PutChar('C', ScreenPoint{300, 17}, TextStyle{0});
  // A band is eight pixel rows, so band 2 covers y = 16-23. Its rectangle is the union of "AB" at
  // x = 8-23 and 'C' at x = 300-307, including the untouched gap between them; right and bottom
  // are exclusive.
  ScreenRect band2 = screen->DirtyBand(2);
  EXPECT_EQ(band2.left, 8);
  EXPECT_EQ(band2.right, 308);
  EXPECT_EQ(band2.top, 16);
  EXPECT_EQ(band2.bottom, 24);
  // The glyph at row 17 reaches into band 3.
  EXPECT_EQ(screen->DirtyBand(3).left, 300);
  // 29 is the last band, since 240 / 8 = 30. A band without changes reports zero width.
  for (int band : {0, 1, 4, 29}) {
    EXPECT_EQ(screen->DirtyBand(band).Width(), 0) << band;
  }
  screen->ClearDirty();
  EXPECT_FALSE(screen->IsDirty());
  EXPECT_EQ(screen->DirtyBand(2).Width(), 0);
}
