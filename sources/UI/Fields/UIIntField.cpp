/*
 * Steps the caller's int in place, so the owner sees an edit at once, without any notification.
 */
#include "UI/Fields/UIIntField.h"

#include "UI/Fields/FieldFormat.h"

#include <algorithm>

UIIntField::UIIntField(ScreenPoint position, int& value, const char* format, int min, int max,
                       int xStep, int yStep)
    : UIField(position), value_(value), format_(format != nullptr ? format : ""), min_(min),
      max_(max), xStep_(xStep), yStep_(yStep) {}

void UIIntField::ProcessArrow(ButtonMask direction) {
  long long v = Step(value_, direction, xStep_, yStep_);
  // The limits are applied to the wide value before it is narrowed: 120 plus a step of 16 with a
  // maximum of 127 stores 127.
  value_ = static_cast<int>(std::max<long long>(min_, std::min<long long>(v, max_)));
}

void UIIntField::Draw(I_ViewWindow& window, int rowOffset) {
  DrawText(window, rowOffset, FieldFormat::Integer(format_, value_).c_str());
}
