// An integer field with an "off" state, the value -1 below min, shown as "--" (the format's
// first d, x or X conversion turned into %s): from off, A+RIGHT gives min and A+UP min plus
// the y step, A+LEFT and A+DOWN stay off; from a value, a step below min turns it off and a
// step to max or beyond gives max. Main thread.
#pragma once

#include "UI/Fields/UIIntVarField.h"

class UIIntVarOffField : public UIIntVarField {
public:
  static constexpr int kOff = -1;

  UIIntVarOffField(ScreenPoint position, Variable& variable, const char* format, int min, int max,
                   int xStep, int yStep);

  void ProcessArrow(ButtonMask direction) override;
  std::string GetText() override;
};
