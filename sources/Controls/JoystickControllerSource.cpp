/*
 * Splits each joystick axis into two on/off channels, one for each direction.
 */
#include "Controls/JoystickControllerSource.h"

JoystickControllerSource::JoystickControllerSource(const char* name)
    : ControllerSource("joy", name) {}

Channel* JoystickControllerSource::GetChannel(const char* name) {
  if (name == nullptr || name[0] < '0' || name[0] > '9') {
    return nullptr;
  }
  int axis = name[0] - '0';
  return name[1] == '+' ? &positive_[axis] : &negative_[axis];
}

void JoystickControllerSource::SetAxis(int axis, float value) {
  if (axis < 0 || axis >= kAxisCount) {
    return;
  }
  // A value of 0.7 sets only the positive channel; exactly 0.5 sets neither. Both are updated
  // before either notifies.
  negative_[axis].SetValue(value < -0.5f ? 1.0f : 0.0f, true);
  positive_[axis].SetValue(value > 0.5f ? 1.0f : 0.0f, true);
  negative_[axis].NotifyObservers(nullptr);
  positive_[axis].NotifyObservers(nullptr);
}
