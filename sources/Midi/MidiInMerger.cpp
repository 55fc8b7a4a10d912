// The "all" MIDI source; see the header for threads.
#include "Midi/MidiInMerger.h"

#include <vector>

// The list is built with false because the devices belong to MidiInputs.
MidiInMerger::MidiInMerger() : ControllerSource("midi", "all"), T_SimpleList<MidiInDevice>(false) {}

MidiInMerger::~MidiInMerger() = default;

Channel* MidiInMerger::GetChannel(const char* name) {
  if (name == nullptr) {
    return nullptr;
  }
  auto found = channels_.find(name);
  if (found != channels_.end()) {
    return found->second.get();
  }
  std::vector<Channel*> members;
  for (Node* node = Head(); node != nullptr; node = node->next) {
    if (Channel* channel = node->item->GetChannel(name)) {
      members.push_back(channel);
    }
  }
  // A failed lookup is not remembered, so a later request asks the devices again. A found one is
  // kept with the members it had then; a device inserted afterwards does not join it.
  if (members.empty()) {
    return nullptr;
  }
  auto adapter = std::make_unique<MultiChannelAdapter>(name);
  for (Channel* channel : members) {
    adapter->AddChannel(*channel);
  }
  MultiChannelAdapter* result = adapter.get();
  channels_.emplace(name, std::move(adapter));
  return result;
}
