// An integer field over a plain int instead of a variable: the same steps and limits as
// UIIntVarField, shown through its format. The int must outlive the field. Main thread.
#pragma once

#include "UI/Fields/UIField.h"

#include <string>

class UIIntField : public UIField {
public:
  UIIntField(ScreenPoint position, int& value, const char* format, int min, int max, int xStep,
             int yStep);

  void Draw(I_ViewWindow& window, int rowOffset = 0) override;
  void ProcessArrow(ButtonMask direction) override;

private:
  int& value_;
  std::string format_;
  int min_;
  int max_;
  int xStep_;
  int yStep_;
};
