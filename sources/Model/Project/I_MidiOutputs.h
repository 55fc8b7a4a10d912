// What the project needs of the MIDI service: the names of its output devices, in the
// service's order, and the choice of one. The MIDI service installs it with
// T_Factory<I_MidiOutputs>::Install; without one the project offers no device. Main thread.
#pragma once

#include "Foundation/T_Factory.h"

class I_MidiOutputs : public T_Factory<I_MidiOutputs> {
public:
  virtual ~I_MidiOutputs() = default;
  virtual int GetOutputCount() = 0;
  virtual const char* GetOutputName(int index) = 0;
  // The device to switch to at the next playback start.
  virtual void SetDeviceName(const char* name) = 0;
};
