/*
 * Adds the off value to the integer field by handling it apart from the stepping and the text of
 * ordinary values.
 */
#include "UI/Fields/UIIntVarOffField.h"

#include "Foundation/Variables/Variable.h"
#include "UI/Fields/FieldFormat.h"

UIIntVarOffField::UIIntVarOffField(ScreenPoint position, Variable& variable, const char* format,
                                   int min, int max, int xStep, int yStep)
    : UIIntVarField(position, variable, format, min, max, xStep, yStep, 0) {}

void UIIntVarOffField::ProcessArrow(ButtonMask direction) {
  int value = variable_.GetInt();
  // Off is not stepped as a number: with min 0 and a y step of 16, UP from -1 would give 15
  // instead of 16.
  if (value == kOff) {
    if (direction == BUTTON_RIGHT) {
      variable_.SetInt(min_);
    } else if (direction == BUTTON_UP) {
      variable_.SetInt(min_ + yStep_);
    }
    return;
  }
  // The base ProcessArrow would stop at min_, so the unlimited step is used to see when the value
  // falls below it.
  value = Stepped(value, direction);
  if (value < min_) {
    value = kOff;
  } else if (value >= max_) {
    value = max_;
  }
  variable_.SetInt(value);
}

std::string UIIntVarOffField::GetText() {
  if (variable_.GetInt() != kOff) {
    return UIIntVarField::GetText();
  }
  size_t percent = format_.find('%');
  if (percent == std::string::npos || variable_.GetType() != Variable::INT) {
    return FieldFormat::kBadFormat;
  }
  std::string format = format_;
  // Only the letter changes, so width and precision still apply: "%2.2x" becomes "%2.2s".
  size_t letter = format.find_first_of("dXx", percent);
  if (letter != std::string::npos) {
    format[letter] = 's';
  }
  return FieldFormat::Text(format, "--");
}
