// A field showing and editing a variable as a number: A+LEFT and A+RIGHT step it by the x
// step, A+DOWN and A+UP by the y step, kept within min and max; the variable notifies its
// observers. An integer variable is shown as its value plus the display offset through the
// format (given twice when the format has two conversions); a boolean or choice variable as
// its text. Main thread.
#pragma once

#include "UI/Fields/UIField.h"

#include <string>

class Variable;

class UIIntVarField : public UIField {
public:
  UIIntVarField(ScreenPoint position, Variable& variable, const char* format, int min, int max,
                int xStep, int yStep, int displayOffset = 0);

  void Draw(I_ViewWindow& window, int rowOffset = 0) override;
  void ProcessArrow(ButtonMask direction) override;

  // What Draw shows.
  virtual std::string GetText();

  Variable& GetVariable() const { return variable_; }

protected:
  // The value after one step in the direction, before clamping.
  int Stepped(int value, ButtonMask direction) const;

  Variable& variable_;
  std::string format_;
  int min_;
  int max_;
  int xStep_;
  int yStep_;
  int displayOffset_;
};
