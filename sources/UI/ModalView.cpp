/*
 * Draws a dialog into its parent's window by shifting dialog cells by an origin. SetWindow has to
 * run before the other drawing calls, because it computes that origin and blanks the area.
 */
#include "UI/ModalView.h"

#include "UI/I_ViewWindow.h"

#include <algorithm>
#include <string>

ModalView::ModalView(View& parent) : View(parent.GetWindow(), parent.GetViewContext()) {}

void ModalView::ClearRect(int x, int y, int width, int height) {
  View::ClearRect(origin_.x + x, origin_.y + y, width, height);
}

void ModalView::DrawString(int x, int y, const char* text, const TextStyle& style) {
  View::DrawString(origin_.x + x, origin_.y + y, text, style);
}

void ModalView::EndModal(int returnCode) {
  // Nothing is closed here; the code and the flag are left for the owner to read.
  returnCode_ = returnCode;
  finished_ = true;
}

void ModalView::SetWindow(int width, int height) {
  width = std::min(width, kMaxWidth);
  height = std::min(height, kMaxHeight);
  // The largest dialog, 36 x 26, gets origin (2, 2), so its frame spans columns 0 to 39 and rows 0
  // to 29, exactly the screen.
  origin_ = ScreenPoint{20 - width / 2, std::max(2, 10 - height / 2)};

  I_ViewWindow& window = GetWindow();
  window.EraseRect(
      ScreenRect{origin_.x - 1, origin_.y - 1, origin_.x + width + 1, origin_.y + height + 1});

  const TextStyle inverted{1};
  window.SetColorIndex(COLOR_HICOLOR2);
  const std::string line(static_cast<size_t>(width + 4), ' ');
  window.PutString(line.c_str(), ScreenPoint{origin_.x - 2, origin_.y - 2}, inverted);
  window.PutString(line.c_str(), ScreenPoint{origin_.x - 2, origin_.y + height + 1}, inverted);
  for (int y = origin_.y - 1; y <= origin_.y + height; y++) {
    window.PutString(" ", ScreenPoint{origin_.x - 2, y}, inverted);
    window.PutString(" ", ScreenPoint{origin_.x + width + 1, y}, inverted);
  }
}
