// A named action: A tells the field's observers, the data pointing to its action id (a
// uint32_t). It shows its name. Main thread.
#pragma once

#include "Foundation/Observable.h"
#include "UI/Fields/UIField.h"

#include <cstdint>
#include <string>

class UIActionField : public UIField, public Observable {
public:
  UIActionField(const char* name, uint32_t actionId, ScreenPoint position);

  void Draw(I_ViewWindow& window, int rowOffset = 0) override;
  void OnClick() override;

  const std::string& GetName() const { return name_; }
  uint32_t GetActionId() const { return actionId_; }

private:
  std::string name_;
  uint32_t actionId_;
};
