// A field editing a large number one digit at a time: A+UP and A+DOWN add or subtract one
// unit of the edited digit (base to the power of its position, 0 the least significant),
// A+LEFT and A+RIGHT move to the more or less significant digit. With wrap, values past max
// continue from min and below min from max; without, they stop at the ends. The edited digit
// is drawn again in colour 1 so it stands out. Main thread.
#pragma once

#include "UI/Fields/UIIntVarField.h"

class UIBigHexVarField : public UIIntVarField {
public:
  UIBigHexVarField(ScreenPoint position, Variable& variable, int digits, const char* format,
                   int min, int max, int base, bool wrap);

  void Draw(I_ViewWindow& window, int rowOffset = 0) override;
  void ProcessArrow(ButtonMask direction) override;

  int GetPosition() const { return position_; }

private:
  int digits_;
  int base_;
  bool wrap_;
  // The edited digit, 0 the least significant.
  int position_ = 0;
};
