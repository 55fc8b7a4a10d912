// A view window over a plain text grid for the view tests: what the views write can be read
// back cell by cell, and redraw requests are counted. Tests only.
#pragma once

#include "UI/I_ViewWindow.h"
#include "UI/ScreenCapture.h"
#include "UI/TextGrid.h"

#include <string>

class GridWindow : public I_ViewWindow {
public:
  void SetColorIndex(ColorIndex index) override { grid.SetColorIndex(index); }
  void EraseRect(ScreenRect rect) override { grid.EraseRect(rect); }
  void PutString(const char* text, ScreenPoint point, const TextStyle& style) override {
    grid.PutString(text, point, style);
  }
  void ClearTextBuffer(bool alsoShadow) override { grid.ClearTextBuffer(alsoShadow); }
  void RequestRedraw() override { redrawRequests++; }

  // The characters of cells x .. x + width - 1 of a row.
  std::string Text(int x, int y, int width) const {
    std::string text;
    for (int i = x; i < x + width; i++) {
      text += grid.GetChar(i, y);
    }
    return text;
  }
  std::string Row(int y) const { return Text(0, y, kGridColumns); }
  // The colour marks of the same cells ('0'-'9', 'a'-'j' inverted), as screen captures
  // write them.
  std::string Colors(int x, int y, int width) const {
    std::string marks;
    for (int i = x; i < x + width; i++) {
      marks += ScreenCapture::ColorMark(grid.GetAttribute(i, y));
    }
    return marks;
  }

  TextGrid grid;
  int redrawRequests = 0;
};
