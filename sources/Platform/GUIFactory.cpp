/*
 * Supplies SDL implementations: a newly allocated window per call, but one shared event manager.
 */
#include "Platform/GUIFactory.h"

#include "Platform/SDLEventManager.h"
#include "Platform/SDLGUIWindowImp.h"

I_GUIWindowImp* GUIFactory::CreateWindowImp(const WindowParams& params) {
  return new SDLGUIWindowImp(params);
}

EventManager* GUIFactory::GetEventManager() { return SDLEventManager::GetInstance(); }
