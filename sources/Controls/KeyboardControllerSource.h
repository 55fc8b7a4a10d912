// The keyboard as a controller source: one channel per key code, made when a binding first
// asks for the key by name. The event loop sets keys as they go down and up. Main thread.
#pragma once

#include "Controls/ControllerSource.h"

#include <memory>

class EventManager;

class KeyboardControllerSource : public ControllerSource {
public:
  static constexpr int kKeyCount = 400;

  // Key names are turned into key codes by the event manager.
  KeyboardControllerSource(const char* name, EventManager& eventManager);
  ~KeyboardControllerSource() override;

  // The channel of the named key; none for a name that is no key or names code 0.
  Channel* GetChannel(const char* name) override;
  // Keys that no binding asked for are ignored.
  void SetKey(int code, bool pressed);

private:
  EventManager& eventManager_;
  std::unique_ptr<Channel> channels_[kKeyCount];
};
