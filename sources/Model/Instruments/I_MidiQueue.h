// Where the MIDI instruments put their messages: the queue of the current sequencer tick,
// which the MIDI service releases to its output device when the tick is heard. The MIDI
// service installs itself with T_Factory<I_MidiQueue>::Install; without one the messages go
// nowhere. Render thread under the mixing lock, or the main thread under the same lock.
#pragma once

#include "Foundation/T_Factory.h"
#include "Model/Instruments/MidiMessage.h"

class I_MidiQueue : public T_Factory<I_MidiQueue> {
public:
  virtual ~I_MidiQueue() = default;
  // Appends a copy of the message to the current tick's queue; nothing while no output
  // device is open.
  virtual void QueueMessage(const MidiMessage& message) = 0;
};
