// What a view needs of the window it draws into: the character screen (in cells, 40x30) and
// a way to ask for a redraw. The application window implements it over its text grid. Views
// draw on the main thread while the window holds the grid's mutex.
#pragma once

#include "UI/GUITypes.h"
#include "UI/Palette.h"

class I_ViewWindow {
public:
  virtual ~I_ViewWindow() = default;
  // The colour index the following strings take.
  virtual void SetColorIndex(ColorIndex index) = 0;
  // Blanks the cells left <= x < right, top <= y < bottom (spaces, attribute 0).
  virtual void EraseRect(ScreenRect rect) = 0;
  // Writes the text from the cell on; what passes column 39 is cut off.
  virtual void PutString(const char* text, ScreenPoint point, const TextStyle& style) = 0;
  // Blanks the grid; with true also what the screen last showed, so everything written next
  // is drawn again.
  virtual void ClearTextBuffer(bool alsoShadow) = 0;
  // Asks for the current view to be drawn again at the end of the event being handled.
  virtual void RequestRedraw() = 0;
  // Shows the grid's changed cells at once, in the middle of an event (a view about to run a
  // long action). Nothing for a window that is not on a screen.
  virtual void Present() {}
};
