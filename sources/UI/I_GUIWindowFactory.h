// The installed maker of platform windows and the holder of the platform event manager.
#pragma once

#include "Foundation/T_Factory.h"
#include "UI/GUITypes.h"

class EventManager;
class I_GUIWindowImp;

class I_GUIWindowFactory : public T_Factory<I_GUIWindowFactory> {
public:
  virtual ~I_GUIWindowFactory() = default;
  // A new window implementation; the caller (the window built on it) owns it.
  virtual I_GUIWindowImp* CreateWindowImp(const WindowParams& params) = 0;
  // The platform event manager, made on first use.
  virtual EventManager* GetEventManager() = 0;
};
