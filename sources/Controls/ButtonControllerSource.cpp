/*
 * Holds one channel per button, found by the number in its name, and passes presses and releases
 * on to that channel's observers.
 */
#include "Controls/ButtonControllerSource.h"

#include "Foundation/NumberText.h"

ButtonControllerSource::ButtonControllerSource(const char* name)
    : ControllerSource("but", name) {}

Channel* ButtonControllerSource::GetChannel(const char* name) {
  if (name == nullptr) {
    return nullptr;
  }
  int button = NumberText::ToInt(name);
  if (button < 0 || button >= kButtonCount) {
    return nullptr;
  }
  return &buttons_[button];
}

void ButtonControllerSource::SetButton(int button, bool pressed) {
  if (button < 0 || button >= kButtonCount) {
    return;
  }
  // Repeating the current state leaves the channel unmarked, so observers hear only real changes.
  buttons_[button].SetValue(pressed ? 1.0f : 0.0f, true);
  buttons_[button].NotifyObservers(nullptr);
}
