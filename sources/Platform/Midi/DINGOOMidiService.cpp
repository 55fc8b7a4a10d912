// The program's MIDI service; see the header for threads.
#include "Platform/Midi/DINGOOMidiService.h"

#include "Platform/Midi/DINGOOSerialMidiDevice.h"

#if defined(VELMORA_JACK)
#include "Platform/Midi/JACKMidiClient.h"
#include "Platform/Midi/JACKMidiInDevice.h"
#include "Platform/Midi/JACKMidiOutDevice.h"
#else
// Built without JACK: the service holds no client.
class JACKMidiClient {};
#endif

DINGOOMidiService::DINGOOMidiService() {
#if defined(VELMORA_JACK)
  jack_ = std::make_unique<JACKMidiClient>();
#endif
  MidiInputs::Install(&inputs_);
}

DINGOOMidiService::~DINGOOMidiService() {
  if (MidiInputs::GetInstance() == &inputs_) {
    MidiInputs::Install(nullptr);
  }
  // The devices use the JACK client: they close before it goes.
  CloseDevice();
  Empty();
  inputs_.Clear();
}

void DINGOOMidiService::BuildDriverList() {
  inputs_.Clear();
  Insert(new DINGOOSerialMidiDevice());
#if defined(VELMORA_JACK)
  Insert(new JACKMidiOutDevice(*jack_));
  inputs_.Add(new JACKMidiInDevice(*jack_));
#endif
  inputs_.BuildMerger();
}
