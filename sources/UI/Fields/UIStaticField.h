// A label: always colour 1, never focused by focus movement. The text is not copied; it must
// outlive the field. Main thread.
#pragma once

#include "UI/Fields/UIField.h"

class UIStaticField : public UIField {
public:
  UIStaticField(ScreenPoint position, const char* text);

  void Draw(I_ViewWindow& window, int rowOffset = 0) override;
  bool IsStatic() const override { return true; }

private:
  const char* text_;
};
