// The program's MIDI service: the serial port output of the console and, where the program
// was built with JACK, a JACK MIDI output and input. It owns the MIDI inputs (installed as
// MidiInputs) and the JACK client they share. Main thread.
#pragma once

#include "Midi/MidiInputs.h"
#include "Midi/MidiService.h"

#include <memory>

class JACKMidiClient;

class DINGOOMidiService : public MidiService {
public:
  DINGOOMidiService();
  ~DINGOOMidiService() override;

  // The serial device, then the JACK output; the JACK input joins the inputs.
  void BuildDriverList() override;

  MidiInputs& GetInputs() { return inputs_; }

private:
  MidiInputs inputs_;
  std::unique_ptr<JACKMidiClient> jack_;
};
