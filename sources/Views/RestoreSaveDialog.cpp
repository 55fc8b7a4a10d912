/*
 * Shows the saves it was given as a scrolling list of dates and hands the pick back through the
 * modal return code and GetChoice. Key handling only moves the index or ends the dialog; loading
 * the save is left to whoever opened it.
 */
#include "Views/RestoreSaveDialog.h"

#include <algorithm>

namespace {

constexpr const char* kTitle = "Restore Save";
// "2026-12-21 14:02:52".
constexpr int kDateWidth = 19;

} // namespace

RestoreSaveDialog::RestoreSaveDialog(View& parent,
                                     std::vector<ProjectFiles::SavedVersion> versions)
    : ModalView(parent), versions_(std::move(versions)) {}

void RestoreSaveDialog::DrawView() {
  // Two window rows go to the title and the gap below it.
  const int rows = std::min(static_cast<int>(versions_.size()), kMaxHeight - 2);
  const int width = kDateWidth + 2;
  SetWindow(width, rows + 2);
  SetColor(COLOR_FOREGROUND);
  DrawString((width - 12) / 2, 0, kTitle, TextStyle{});
  // The list scrolls so that the chosen save is always shown.
  const int first = std::max(0, static_cast<int>(selected_) - (rows - 1));
  // With 10 rows and save 12 selected, first is 3, so saves 3 to 12 are drawn.
  for (int row = 0; row < rows; row++) {
    const size_t index = static_cast<size_t>(first + row);
    TextStyle style{static_cast<uint8_t>(index == selected_ ? 1 : 0)};
    DrawString(1, row + 2, versions_[index].date.c_str(), style);
  }
}

void RestoreSaveDialog::ProcessButtonMask(ButtonMask mask, bool pressed) {
  if (!pressed) {
    return;
  }
  if ((mask & BUTTON_A) != 0) {
    EndModal(kChosen);
    return;
  }
  if ((mask & BUTTON_B) != 0) {
    EndModal(kCancel);
    return;
  }
  const size_t count = versions_.size();
  if ((mask & BUTTON_DOWN) != 0) {
    selected_ = (selected_ + 1) % count;
    SetDirty();
  } else if ((mask & BUTTON_UP) != 0) {
    // Adding count first keeps the unsigned index from going below zero: with 5 saves, 0 goes to
    // 4.
    selected_ = (selected_ + count - 1) % count;
    SetDirty();
  }
}
