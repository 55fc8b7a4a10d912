// The character screen of the application window: 40x30 cells, each a font code and an
// attribute (bits 0-6 colour index, bit 7 inverse video), with shadow copies of what was last
// presented, so that presenting redraws only the cells that changed.
// Writers and Present hold the grid's mutex for the whole of a redraw or a presentation:
// views write on the main thread, player updates on the render thread.
#pragma once

#include "System/Process/Process.h"
#include "UI/GUITypes.h"
#include "UI/Palette.h"

#include <cstdint>
#include <string>

class I_GUIGraphics;

class TextGrid {
public:
  static constexpr int kCellCount = kGridColumns * kGridRows;
  static constexpr uint8_t kInvertBit = 0x80;

  // Blank: spaces with attribute 0, shadows alike; current colour index 1.
  TextGrid();

  // In cells. Cells outside the grid are left alone.
  void EraseRect(ScreenRect rect);
  // Writes at most 40 - x characters of the text from (x, y) in the current colour index,
  // inverted when the style says so. A point outside the grid writes nothing.
  void PutString(const char* text, ScreenPoint point, const TextStyle& style);
  void SetColorIndex(ColorIndex index) { colorIndex_ = index; }
  ColorIndex GetColorIndex() const { return colorIndex_; }
  // Blanks the grid; with true also the shadows, so that everything written next is drawn.
  void ClearTextBuffer(bool alsoShadow);

  // Draws every cell that differs from its shadow through the graphics, selecting colours
  // only when the index changes during the pass, then shows the result and updates the
  // shadows. Answers the number of cells drawn. Takes the grid's mutex.
  int Present(I_GUIGraphics& graphics, const Palette& palette);

  // A cell differs from what the screen shows (a presentation would draw something).
  // Caller holds the grid's mutex.
  bool HasChanges() const;

  SysMutex& GetMutex() { return mutex_; }

  char GetChar(int x, int y) const { return characters_[Index(x, y)]; }
  uint8_t GetAttribute(int x, int y) const { return attributes_[Index(x, y)]; }
  // What the screen shows: the cells as last presented.
  char GetShownChar(int x, int y) const { return shadowCharacters_[Index(x, y)]; }
  uint8_t GetShownAttribute(int x, int y) const { return shadowAttributes_[Index(x, y)]; }

private:
  static int Index(int x, int y) { return y * kGridColumns + x; }

  char characters_[kCellCount];
  uint8_t attributes_[kCellCount];
  char shadowCharacters_[kCellCount];
  uint8_t shadowAttributes_[kCellCount];
  ColorIndex colorIndex_ = COLOR_FOREGROUND;
  SysMutex mutex_;
};
