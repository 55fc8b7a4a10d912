// One value of a MIDI input as a control channel: a controller, a note, a pressure, the pitch
// bend or the program of one MIDI channel. Besides its value it keeps how incoming data
// changes it: the controller encoding (0 absolute, 1 14-bit, 2 relative two's complement, 3
// relative sign and magnitude, 4 relative "64 minus", 5 relative offset 64), whether a note
// toggles, whether relative steps wrap around, whether the controller pairs with its fine
// controller 32 numbers up, and the range its data bytes are scaled by. Main thread.
#pragma once

#include "Controls/Channel.h"

class MidiChannel : public Channel {
public:
  explicit MidiChannel(const char* name) : Channel(name) {}

  int encoding = 0;
  bool toggle = false;
  bool wrap = false;
  bool fine = false;
  int range = 256;
};
