// The console's MIDI service. The serial port device joins its list with the MIDI work;
// until then the console has no MIDI device. Main thread.
#pragma once

#include "Midi/MidiService.h"

class DINGOOMidiService : public MidiService {
public:
  void BuildDriverList() override {}
};
