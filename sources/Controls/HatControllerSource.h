// The hats of one joystick as a controller source: hats 0 to 3 with the directions
// 0 up, 1 right, 2 down, 3 left. Main thread.
#pragma once

#include "Controls/ControllerSource.h"

class HatControllerSource : public ControllerSource {
public:
  static constexpr int kHatCount = 4;
  static constexpr int kDirectionCount = 4;

  explicit HatControllerSource(const char* name);

  // "h:d" (any separator) names hat h, direction d.
  Channel* GetChannel(const char* name) override;
  // bits: 1 up, 2 right, 4 down, 8 left. Hats beyond the channels are ignored.
  void SetHat(int hat, int bits);

private:
  Channel directions_[kHatCount][kDirectionCount];
};
