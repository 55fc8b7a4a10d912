/*
 * Creates key channels on demand and passes key changes to their observers; the channels belong to
 * the source.
 */
#include "Controls/KeyboardControllerSource.h"

#include "Controls/EventManager.h"

KeyboardControllerSource::KeyboardControllerSource(const char* name, EventManager& eventManager)
    : ControllerSource("key", name), eventManager_(eventManager) {}

KeyboardControllerSource::~KeyboardControllerSource() = default;

Channel* KeyboardControllerSource::GetChannel(const char* name) {
  int code = eventManager_.GetKeyCode(name);
  if (code < 1 || code >= kKeyCount) {
    return nullptr;
  }
  // A key has one channel however often it is requested, so bindings that name the same key share
  // it.
  if (!channels_[code]) {
    channels_[code] = std::make_unique<Channel>(name);
  }
  return channels_[code].get();
}

void KeyboardControllerSource::SetKey(int code, bool pressed) {
  if (code < 0 || code >= kKeyCount || !channels_[code]) {
    return;
  }
  Channel& channel = *channels_[code];
  channel.SetValue(pressed ? 1.0f : 0.0f, true);
  channel.NotifyObservers(nullptr);
}
