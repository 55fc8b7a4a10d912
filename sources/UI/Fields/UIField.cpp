/*
 * Supplies the drawing and stepping that the derived fields share. DrawText takes colour and style
 * from the focus flag through SelectColors before it puts the text; Step only computes, leaving
 * the limits to its callers.
 */
#include "UI/Fields/UIField.h"

#include "UI/I_ViewWindow.h"

TextStyle UIField::SelectColors(I_ViewWindow& window) const {
  window.SetColorIndex(focus_ ? COLOR_HICOLOR2 : COLOR_FOREGROUND);
  return TextStyle{static_cast<uint8_t>(focus_ ? 1 : 0)};
}

void UIField::DrawText(I_ViewWindow& window, int rowOffset, const char* text) const {
  TextStyle style = SelectColors(window);
  window.PutString(text, ScreenPoint{position_.x, position_.y + rowOffset}, style);
}

long long UIField::Step(int value, ButtonMask direction, int xStep, int yStep) {
  long long v = value;
  switch (direction) {
  case BUTTON_LEFT:
    return v - xStep;
  case BUTTON_RIGHT:
    return v + xStep;
  case BUTTON_DOWN:
    return v - yStep;
  case BUTTON_UP:
    return v + yStep;
  default:
    return v;
  }
}
