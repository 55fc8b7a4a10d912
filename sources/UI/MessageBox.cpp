/*
 * Shows a message over a view and turns a button choice into a return code. The constructor fixes
 * the wrapped lines and the buttons; afterwards the selection is what changes. Drawing sizes the
 * dialog from the lines and buttons, and input either moves the selection and marks the box dirty
 * or ends the box.
 */
#include "UI/MessageBox.h"

#include <algorithm>
#include <cstring>

MessageBox::MessageBox(View& parent, const char* text, int buttonFlags) : ModalView(parent) {
  lines_ = Wrap(text != nullptr ? text : "", kMaxWidth);
  const Button all[] = {{"Ok", MBL_OK}, {"Yes", MBL_YES}, {"Cancel", MBL_CANCEL}, {"No", MBL_NO}};
  // Bit i of the flags picks entry i of the table, so the table order has to match the MBBF
  // values: flags 5 give "Ok" and "Cancel".
  for (int i = 0; i < 4; i++) {
    if ((buttonFlags & (1 << i)) != 0) {
      buttons_.push_back(all[i]);
    }
  }
  // Without buttons the count minus one would be -1, so the selection is held at 0.
  selected_ = std::max(0, GetButtonCount() - 1);
}

std::vector<std::string> MessageBox::Wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? end : end - start);
    // Greedy filling at blanks; a word wider than the line is cut.
    std::string line;
    size_t i = 0;
    while (i <= paragraph.size()) {
      size_t blank = paragraph.find(' ', i);
      std::string word = paragraph.substr(i, blank == std::string::npos ? blank : blank - i);
      if (word.empty()) {
        // Reached after a trailing blank or in an empty paragraph. The line is still pushed below,
        // so an empty paragraph yields an empty line.
        if (blank == std::string::npos) {
          break;
        }
        i = blank + 1;
        continue;
      }
      // The width must be at least 1, since the loop ends by taking that many characters off the
      // word in each pass.
      while (static_cast<int>(word.size()) > width) {
        if (!line.empty()) {
          lines.push_back(line);
          line.clear();
        }
        lines.push_back(word.substr(0, static_cast<size_t>(width)));
        word.erase(0, static_cast<size_t>(width));
      }
      if (line.empty()) {
        line = word;
      } else if (static_cast<int>(line.size() + 1 + word.size()) <= width) {
        line += " " + word;
      } else {
        lines.push_back(line);
        line = word;
      }
      if (blank == std::string::npos) {
        break;
      }
      i = blank + 1;
    }
    lines.push_back(line);
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return lines;
}

void MessageBox::DrawView() {
  const int count = GetButtonCount();
  int width = 6 * count + 1;
  for (const std::string& line : lines_) {
    width = std::max(width, static_cast<int>(line.size()));
  }
  width = std::min(width, kMaxWidth);
  // Two of the 26 rows are kept for the blank row and the buttons, so lines after the 24th are not
  // drawn.
  const int textRows = std::min(static_cast<int>(lines_.size()), kMaxHeight - 2);
  SetWindow(width, textRows + 2);

  SetColor(COLOR_FOREGROUND);
  for (int row = 0; row < textRows; row++) {
    const std::string& line = lines_[static_cast<size_t>(row)];
    DrawString((width - static_cast<int>(line.size())) / 2, row, line.c_str(), TextStyle{});
  }
  // Button centres split the width into count + 1 parts. At width 13 with "Yes" and "No" the
  // spacing is 4, and the labels start at 4 - 1 = 3 and 8 - 1 = 7.
  const int spacing = width / (count + 1);
  for (int i = 0; i < count; i++) {
    const int length = static_cast<int>(std::strlen(buttons_[static_cast<size_t>(i)].label));
    TextStyle style{static_cast<uint8_t>(i == selected_ ? 1 : 0)};
    DrawString(spacing * (i + 1) - length / 2, textRows + 1, buttons_[static_cast<size_t>(i)].label,
               style);
  }
}

void MessageBox::ProcessButtonMask(ButtonMask mask, bool) {
  const int count = GetButtonCount();
  // A box without buttons can still be ended with A, and the return keeps the modulo below from
  // dividing by zero.
  if (count == 0) {
    if ((mask & BUTTON_A) != 0) {
      EndModal(MBL_OK);
    }
    return;
  }
  if ((mask & BUTTON_A) != 0) {
    EndModal(buttons_[static_cast<size_t>(selected_)].returnCode);
    return;
  }
  if ((mask & BUTTON_LEFT) != 0) {
    // Adding count first keeps the operand from going negative, so 0 wraps to count - 1.
    selected_ = (selected_ + count - 1) % count;
    SetDirty();
  }
  if ((mask & BUTTON_RIGHT) != 0) {
    selected_ = (selected_ + 1) % count;
    SetDirty();
  }
}
