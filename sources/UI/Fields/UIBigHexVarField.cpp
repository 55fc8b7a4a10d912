/*
 * Reuses the text and limits of the integer field but replaces its stepping, which is why the base
 * gets steps of 0. LEFT and RIGHT only move position_, kept between 0 and digits_ - 1; UP and DOWN
 * change the variable.
 */
#include "UI/Fields/UIBigHexVarField.h"

#include "Foundation/Variables/Variable.h"
#include "UI/I_ViewWindow.h"

#include <algorithm>

UIBigHexVarField::UIBigHexVarField(ScreenPoint position, Variable& variable, int digits,
                                   const char* format, int min, int max, int base, bool wrap)
    : UIIntVarField(position, variable, format, min, max, 0, 0, 0), digits_(std::max(1, digits)),
      base_(std::max(2, base)), wrap_(wrap) {}

void UIBigHexVarField::ProcessArrow(ButtonMask direction) {
  switch (direction) {
  case BUTTON_LEFT:
    position_ = std::min(position_ + 1, digits_ - 1);
    return;
  case BUTTON_RIGHT:
    position_ = std::max(position_ - 1, 0);
    return;
  case BUTTON_UP:
  case BUTTON_DOWN:
    break;
  default:
    return;
  }
  // The unit is base_ to the power of position_: with base 16 and position 2 it is 256.
  long long unit = 1;
  for (int i = 0; i < position_; i++) {
    unit *= base_;
  }
  long long value = variable_.GetInt() + (direction == BUTTON_UP ? unit : -unit);
  if (wrap_) {
    long long range = static_cast<long long>(max_) - min_ + 1;
    if (range > 0) {
      // The remainder keeps the sign of the dividend, so a negative offset needs one range added.
      // With limits 0 and 255, -1 gives offset -1 and ends at 255.
      long long offset = (value - min_) % range;
      value = min_ + (offset < 0 ? offset + range : offset);
    }
  } else {
    value = std::max<long long>(min_, std::min<long long>(value, max_));
  }
  variable_.SetInt(static_cast<int>(value));
}

void UIBigHexVarField::Draw(I_ViewWindow& window, int rowOffset) {
  std::string text = GetText();
  DrawText(window, rowOffset, text.c_str());
  size_t percent = format_.find('%');
  if (percent == std::string::npos) {
    return;
  }
  // The number is taken to start where the "%" stands: with "%" at 5, 4 digits and position 0, the
  // edited digit is at column 8.
  size_t at = percent + static_cast<size_t>(digits_ - 1 - position_);
  if (at >= text.size()) {
    return;
  }
  TextStyle style{static_cast<uint8_t>(HasFocus() ? 1 : 0)};
  window.SetColorIndex(COLOR_FOREGROUND);
  const char digit[2] = {text[at], '\0'};
  window.PutString(digit, ScreenPoint{GetX() + static_cast<int>(at), GetY() + rowOffset}, style);
}
