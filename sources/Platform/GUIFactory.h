// The installed window factory of the console: SDL windows and the SDL event manager.
#pragma once

#include "UI/I_GUIWindowFactory.h"

class GUIFactory : public I_GUIWindowFactory {
public:
  I_GUIWindowImp* CreateWindowImp(const WindowParams& params) override;
  EventManager* GetEventManager() override;
};
