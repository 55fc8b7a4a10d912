// The text grid: writing, clearing, incremental presentation and the capture text.
#include "UI/I_GUIGraphics.h"
#include "UI/ScreenCapture.h"
#include "UI/TextGrid.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Records what a presentation asks of the screen.
class RecordingGraphics : public I_GUIGraphics {
public:
  struct Glyph {
    char c;
    ScreenPoint point;
    uint8_t invert;
    RGBColor color;
  };
  void FillBackground(RGBColor) override {}
  // Remembers the colour so that PutChar can store it with each glyph. A presentation selects a
  // colour once for a run of cells, so the glyph call itself does not carry it.
  void SelectColor(RGBColor color) override {
    selected.push_back(color);
    current = color;
  }
  void EraseRect(ScreenRect) override {}
  void PutString(const char*, ScreenPoint, const TextStyle&) override {}
  void PutChar(char c, ScreenPoint point, const TextStyle& style) override {
    glyphs.push_back(Glyph{c, point, style.invert, current});
  }
  ScreenRect GetScreenRect() override { return ScreenRect{0, 0, 320, 240}; }
  void RequestRepaint() override {}
  void LockSurface() override { locks++; }
  void UnlockSurface() override { unlocks++; }
  void Present() override { presents++; }
  // Empties only the lists. The present and lock counters run on, so later checks count from the
  // start of the test.
  void Clear() {
    glyphs.clear();
    selected.clear();
  }
  std::vector<Glyph> glyphs;
  std::vector<RGBColor> selected;
  RGBColor current;
  int presents = 0;
  int locks = 0;
  int unlocks = 0;
};

bool Same(RGBColor a, RGBColor b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

TEST(TextGrid, StringsAreCutAtTheLastColumn) {
  TextGrid grid;
  grid.SetColorIndex(COLOR_CURSOR);
  grid.PutString("ABCDEFGH", ScreenPoint{35, 2}, TextStyle{1});
  // Only "ABCDE" fits in columns 35-39. Had the text wrapped, 'F' would be at (0, 3), which is
  // checked below together with its attribute.
  for (int x = 35; x < 40; x++) {
    EXPECT_EQ(grid.GetChar(x, 2), 'A' + (x - 35));
    EXPECT_EQ(grid.GetAttribute(x, 2), COLOR_CURSOR | TextGrid::kInvertBit);
  }
  EXPECT_EQ(grid.GetChar(0, 3), ' ');
  EXPECT_EQ(grid.GetAttribute(0, 3), 0);
  // Points off the grid write nothing.
  grid.PutString("X", ScreenPoint{40, 0}, TextStyle{0});
  grid.PutString("X", ScreenPoint{0, 30}, TextStyle{0});
  grid.PutString("X", ScreenPoint{-1, 0}, TextStyle{0});
  // Column 40 of row 0 would be cell (0, 1) if the position were computed as y * 40 + x without a
  // range check.
  EXPECT_EQ(grid.GetChar(0, 1), ' ');
}

TEST(TextGrid, EraseRectBlanksCellsWithAttributeZero) {
  TextGrid grid;
  grid.PutString("HELLO", ScreenPoint{0, 0}, TextStyle{0});
  // Right and bottom are exclusive: this rectangle blanks columns 1 and 2 of row 0 and leaves the
  // first 'L' at column 3.
  grid.EraseRect(ScreenRect{1, 0, 3, 1});
  EXPECT_EQ(grid.GetChar(0, 0), 'H');
  EXPECT_EQ(grid.GetChar(1, 0), ' ');
  EXPECT_EQ(grid.GetChar(2, 0), ' ');
  EXPECT_EQ(grid.GetAttribute(2, 0), 0);
  EXPECT_EQ(grid.GetChar(3, 0), 'L');
  // A rectangle larger than the grid is cut to it, so the last cell can still be read as blank.
  grid.EraseRect(ScreenRect{-10, -10, 100, 100});
  EXPECT_EQ(grid.GetChar(39, 29), ' ');
}

TEST(TextGrid, PresentDrawsOnlyChangedCells) {
  TextGrid grid;
  Palette palette;
  RecordingGraphics graphics;
  // A blank grid over blank shadows draws nothing, but the screen is still shown.
  EXPECT_EQ(grid.Present(graphics, palette), 0);
  EXPECT_EQ(graphics.presents, 1);

  grid.PutString("AB", ScreenPoint{3, 4}, TextStyle{0});
  grid.SetColorIndex(COLOR_HICOLOR2);
  grid.PutString("C", ScreenPoint{0, 29}, TextStyle{1});
  EXPECT_EQ(grid.Present(graphics, palette), 3);
  // Glyphs arrive in row order, so "AB" in row 4 comes before 'C' in row 29. Cells become pixels
  // by a factor of 8: (3, 4) is drawn at (24, 32), and row 29 at y = 232.
  ASSERT_EQ(graphics.glyphs.size(), 3u);
  EXPECT_EQ(graphics.glyphs[0].c, 'A');
  EXPECT_EQ(graphics.glyphs[0].point.x, 24);
  EXPECT_EQ(graphics.glyphs[0].point.y, 32);
  EXPECT_TRUE(Same(graphics.glyphs[0].color, palette.Get(COLOR_FOREGROUND)));
  EXPECT_EQ(graphics.glyphs[2].point.y, 232);
  EXPECT_EQ(graphics.glyphs[2].invert, 1);
  EXPECT_TRUE(Same(graphics.glyphs[2].color, palette.Get(COLOR_HICOLOR2)));
  // Colours are selected only when the index changes during the pass.
  EXPECT_EQ(graphics.selected.size(), 2u);

  // The same characters and colours again: nothing is drawn the second time.
  graphics.Clear();
  // The colour index is part of what is compared with the shadow. Left at COLOR_HICOLOR2, the same
  // letters would count as changed and be drawn again.
  grid.SetColorIndex(COLOR_FOREGROUND);
  grid.PutString("AB", ScreenPoint{3, 4}, TextStyle{0});
  EXPECT_EQ(grid.Present(graphics, palette), 0);
  EXPECT_TRUE(graphics.glyphs.empty());
  // The third presentation drew nothing but still showed the screen, and each lock was matched by
  // an unlock.
  EXPECT_EQ(graphics.presents, 3);
  EXPECT_EQ(graphics.locks, graphics.unlocks);

  // A changed attribute alone redraws the cell.
  grid.PutString("A", ScreenPoint{3, 4}, TextStyle{1});
  // Only the invert bit of 'A' differs from its shadow; the 'B' beside it is not drawn again.
  EXPECT_EQ(grid.Present(graphics, palette), 1);
}

TEST(TextGrid, ClearingTheShadowsForcesAFullRedrawOfWhatIsWritten) {
  TextGrid grid;
  Palette palette;
  RecordingGraphics graphics;
  grid.PutString("KEEP", ScreenPoint{0, 0}, TextStyle{0});
  grid.Present(graphics, palette);
  // Without the shadows: blanking and rewriting the same text draws nothing.
  graphics.Clear();
  // The shadows still hold "KEEP" from the last presentation. Blanking is never presented, so
  // after the rewrite the cells equal their shadows.
  grid.ClearTextBuffer(false);
  grid.PutString("KEEP", ScreenPoint{0, 0}, TextStyle{0});
  EXPECT_EQ(grid.Present(graphics, palette), 0);
  // With them, every written cell differs from its shadow.
  grid.ClearTextBuffer(true);
  grid.PutString("KEEP", ScreenPoint{0, 0}, TextStyle{0});
  // Only the four letters are drawn. The cells left blank match the cleared shadows, so clearing
  // them does not by itself repaint the whole grid.
  EXPECT_EQ(grid.Present(graphics, palette), 4);
}

TEST(TextGrid, IndexesAboveNineAreDrawnInTheForegroundColour) {
  TextGrid grid;
  Palette palette;
  // The foreground gets an unusual value so that the fallback cannot be confused with a default
  // colour.
  palette.Set(COLOR_FOREGROUND, RGBColor{9, 8, 7});
  RecordingGraphics graphics;
  grid.SetColorIndex(static_cast<ColorIndex>(12));
  grid.PutString("Z", ScreenPoint{0, 0}, TextStyle{0});
  grid.Present(graphics, palette);
  ASSERT_EQ(graphics.glyphs.size(), 1u);
  EXPECT_TRUE(Same(graphics.glyphs[0].color, RGBColor{9, 8, 7}));
}

TEST(ScreenCapture, TextHasThirtyLinesOfCellsAndThirtyOfColourMarks) {
  TextGrid grid;
  Palette palette;
  RecordingGraphics graphics;
  grid.SetColorIndex(COLOR_ROW2);
  // The final 0 ends the string. The codes 1, 16, 25 and 0x7F are font glyphs without a printable
  // ASCII character, which the capture must write as Unicode symbols.
  char special[] = {'A', 1, 16, 25, 0x7F, 0};
  grid.PutString(special, ScreenPoint{0, 0}, TextStyle{0});
  grid.SetColorIndex(COLOR_CURSOR);
  grid.PutString("x", ScreenPoint{39, 29}, TextStyle{1});
  grid.SetColorIndex(static_cast<ColorIndex>(15));
  grid.PutString("yz", ScreenPoint{0, 29}, TextStyle{0});
  grid.PutString("w", ScreenPoint{2, 29}, TextStyle{1});
  // Before presenting, the screen still shows the blank grid.
  EXPECT_EQ(ScreenCapture::FormatText(grid).substr(0, 41), std::string(40, ' ') + "\n");
  // The capture reads what was last presented and not the cells just written, so this call is
  // needed before the text below can appear.
  grid.Present(graphics, palette);

  std::istringstream text(ScreenCapture::FormatText(grid));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 60u);
  // The symbols take several bytes each in UTF-8, so a cell line can be longer than 40 bytes. Only
  // the colour lines, which are plain ASCII, are checked for size at the end.
  EXPECT_EQ(lines[0], "A\u25B6\U0001FBF0\U0001FBF9\u25B2" + std::string(35, ' '));
  EXPECT_EQ(lines[29], "yzw" + std::string(36, ' ') + "x");
  EXPECT_EQ(lines[30], "99999" + std::string(35, '0'));
  // Index 15 has no digit of its own: it is marked '+' when normal and '*' when inverted. The
  // inverted cursor colour, index 5, is 'f', the sixth letter from 'a'.
  EXPECT_EQ(lines[59], "++*" + std::string(36, '0') + "f");
  for (int i = 30; i < 60; i++) {
    EXPECT_EQ(lines[i].size(), 40u);
  }
}
