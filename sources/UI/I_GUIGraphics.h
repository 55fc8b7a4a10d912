// The drawing interface of the screen, in logical pixels of a 320x240 screen. Drawing runs on
// the main thread (the application window's presentation).
#pragma once

#include "UI/GUITypes.h"

class I_GUIGraphics {
public:
  virtual ~I_GUIGraphics() = default;
  // Fills the whole screen and makes the colour the paper of the glyphs drawn afterwards.
  virtual void FillBackground(RGBColor color) = 0;
  // Makes the colour the drawing colour.
  virtual void SelectColor(RGBColor color) = 0;
  // Fills the rectangle with the background colour.
  virtual void EraseRect(ScreenRect rect) = 0;
  // Draws the characters one after another, 8 pixels apart.
  virtual void PutString(const char* text, ScreenPoint point, const TextStyle& style) = 0;
  // Draws one glyph with its top left corner at the point.
  virtual void PutChar(char c, ScreenPoint point, const TextStyle& style) = 0;
  // (0, 0, 320, 240) whatever the size of the window.
  virtual ScreenRect GetScreenRect() = 0;
  // Asks the event loop to repaint the window on the main thread.
  virtual void RequestRepaint() = 0;
  virtual void LockSurface() = 0;
  virtual void UnlockSurface() = 0;
  // Shows what was drawn.
  virtual void Present() = 0;
};
