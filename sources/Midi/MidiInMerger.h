// The MIDI source named "all": its channels combine the same-named channels of every MIDI
// input, so that a binding to "midi:all:..." reacts to any device (the last one to change
// wins). Always running. Main thread.
#pragma once

#include "Controls/ControllerSource.h"
#include "Controls/MultiChannelAdapter.h"
#include "Foundation/T_SimpleList.h"
#include "Midi/MidiInDevice.h"

#include <map>
#include <memory>
#include <string>

class MidiInMerger : public ControllerSource, public T_SimpleList<MidiInDevice> {
public:
  MidiInMerger();
  ~MidiInMerger() override;

  // The combined channel of that name, made on the first request when at least one member
  // device has the channel; none when no device has it.
  Channel* GetChannel(const char* name) override;
  bool IsRunning() override { return true; }

private:
  std::map<std::string, std::unique_ptr<MultiChannelAdapter>> channels_;
};
