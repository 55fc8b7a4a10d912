// The buttons of one joystick as a controller source: channels 0 to 24. Main thread.
#pragma once

#include "Controls/ControllerSource.h"

class ButtonControllerSource : public ControllerSource {
public:
  static constexpr int kButtonCount = 25;

  explicit ButtonControllerSource(const char* name);

  // The button whose decimal number the text holds (read as atoi reads it), or none.
  Channel* GetChannel(const char* name) override;
  // Buttons beyond the channels are ignored.
  void SetButton(int button, bool pressed);

private:
  Channel buttons_[kButtonCount];
};
