// The axes of one joystick as a controller source: axes 0 to 9, each with a negative and a
// positive direction channel that reads 1.0 beyond half travel. Main thread.
#pragma once

#include "Controls/ControllerSource.h"

class JoystickControllerSource : public ControllerSource {
public:
  static constexpr int kAxisCount = 10;

  explicit JoystickControllerSource(const char* name);

  // "3+" is the positive direction of axis 3; "3" or "3-" its negative one.
  Channel* GetChannel(const char* name) override;
  // value in about -1 to 1; axes beyond the channels are ignored.
  void SetAxis(int axis, float value);

private:
  Channel negative_[kAxisCount];
  Channel positive_[kAxisCount];
};
