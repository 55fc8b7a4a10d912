// The MIDI inputs the platform offers, with the "all" source that merges them, and the main
// thread's share of their work: applying what arrived, closing a device that vanished. The
// platform's MIDI service owns one and installs it with T_Factory<MidiInputs>::Install.
// Main thread.
#pragma once

#include "Foundation/T_Factory.h"
#include "Foundation/T_SimpleList.h"
#include "Midi/MidiInDevice.h"
#include "Midi/MidiInMerger.h"

#include <memory>

class MidiInputs : public T_Factory<MidiInputs> {
public:
  MidiInputs();
  ~MidiInputs();
  MidiInputs(const MidiInputs&) = delete;
  MidiInputs& operator=(const MidiInputs&) = delete;

  // Closes and deletes every device and the merger.
  void Clear();
  // Takes ownership of the device.
  void Add(MidiInDevice* device);
  // Makes the "all" source over the devices added so far.
  void BuildMerger();

  int GetCount() const { return devices_.Size(); }
  MidiInDevice* GetDevice(int index) const;
  MidiInMerger* GetMerger() const { return merger_.get(); }

  // Opens and starts, as control inputs, the devices whose name begins with the prefix
  // (case-sensitive), logging each that starts; a device that opens but does not start is
  // closed again. Returns how many started.
  int OpenControlDevices(const char* prefix);
  // Applies the queued input of every running device; a device that failed is stopped and
  // closed with one log line and one status line.
  void ProcessQueues();

private:
  T_SimpleList<MidiInDevice> devices_;
  std::unique_ptr<MidiInMerger> merger_;
};
