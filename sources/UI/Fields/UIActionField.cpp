/*
 * A click marks the field changed and then notifies, passing a pointer to the field's own member,
 * valid only while the field lives.
 */
#include "UI/Fields/UIActionField.h"

UIActionField::UIActionField(const char* name, uint32_t actionId, ScreenPoint position)
    : UIField(position), name_(name != nullptr ? name : ""), actionId_(actionId) {}

void UIActionField::Draw(I_ViewWindow& window, int rowOffset) {
  DrawText(window, rowOffset, name_.c_str());
}

void UIActionField::OnClick() {
  SetChanged();
  NotifyObservers(&actionId_);
}
