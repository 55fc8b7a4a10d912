/*
 * Reads the variable afresh for each step and each drawing, so the field keeps no copy of the
 * value. Derived fields change the display by overriding GetText, which Draw calls, or the editing
 * by overriding ProcessArrow.
 */
#include "UI/Fields/UIIntVarField.h"

#include "Foundation/Variables/Variable.h"
#include "UI/Fields/FieldFormat.h"

#include <algorithm>
#include <cstdint>

UIIntVarField::UIIntVarField(ScreenPoint position, Variable& variable, const char* format, int min,
                             int max, int xStep, int yStep, int displayOffset)
    : UIField(position), variable_(variable), format_(format != nullptr ? format : ""), min_(min),
      max_(max), xStep_(xStep), yStep_(yStep), displayOffset_(displayOffset) {}

int UIIntVarField::Stepped(int value, ButtonMask direction) const {
  // Limits the wide result to the int range so that the cast keeps its value; min_ and max_ are
  // left to the callers.
  return static_cast<int>(
      std::clamp<long long>(Step(value, direction, xStep_, yStep_), INT32_MIN, INT32_MAX));
}

void UIIntVarField::ProcessArrow(ButtonMask direction) {
  int value = std::max(min_, std::min(Stepped(variable_.GetInt(), direction), max_));
  variable_.SetInt(value);
}

std::string UIIntVarField::GetText() {
  switch (variable_.GetType()) {
  case Variable::INT:
    // The offset changes only the number shown: a stored 0 with an offset of 1 reads 1, while
    // steps and limits use 0.
    return FieldFormat::Integer(format_, variable_.GetInt() + displayOffset_);
  case Variable::BOOL:
  case Variable::CHAR_LIST:
    return FieldFormat::Text(format_, variable_.GetString());
  default:
    return FieldFormat::kBadFormat;
  }
}

void UIIntVarField::Draw(I_ViewWindow& window, int rowOffset) {
  DrawText(window, rowOffset, GetText().c_str());
}
