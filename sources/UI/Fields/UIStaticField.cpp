/*
 * Draws straight to the window instead of through DrawText, so a label looks the same even when a
 * view has focused it.
 */
#include "UI/Fields/UIStaticField.h"

#include "UI/I_ViewWindow.h"

UIStaticField::UIStaticField(ScreenPoint position, const char* text)
    : UIField(position), text_(text != nullptr ? text : "") {}

void UIStaticField::Draw(I_ViewWindow& window, int rowOffset) {
  window.SetColorIndex(COLOR_FOREGROUND);
  window.PutString(text_, ScreenPoint{GetX(), GetY() + rowOffset}, TextStyle{});
}
