/*
 * Clears the screen and centres the version text by putting half of the columns it leaves free
 * before it; the view has no context, so drawing must not read one.
 */
#include "Views/NullView.h"

#include "Foundation/Version.h"
#include "UI/GUITypes.h"

NullView::NullView(I_ViewWindow& window) : View(window, nullptr) {}

std::string NullView::Banner() {
  return Version::kText;
}

void NullView::DrawView() {
  ClearScreen();
  const std::string banner = Banner();
  SetColor(COLOR_HICOLOR1);
  DrawString((kGridColumns - static_cast<int>(banner.size())) / 2, kBannerRow, banner.c_str(),
             TextStyle{});
}
