// The JACK MIDI input; see the header for threads.
#include "Platform/Midi/JACKMidiInDevice.h"

#include "Platform/Midi/JACKMidiClient.h"

#include <jack/midiport.h>

// Feeds MIDI events from a JACK port to the base class's ReceiveBytes: Init takes a share of the
// client, registers the port and attaches, and Close undoes this in reverse.
JACKMidiInDevice::JACKMidiInDevice(JACKMidiClient& client) : MidiInDevice(kName), client_(client) {}

JACKMidiInDevice::~JACKMidiInDevice() {
  Close();
}

bool JACKMidiInDevice::Init() {
  if (port_ != nullptr) {
    return true;
  }
  if (!client_.Acquire()) {
    return false;
  }
  port_ = client_.RegisterPort(kPortName, false);
  if (port_ == nullptr) {
    client_.Release();
    return false;
  }
  ClearFailure();
  client_.SetInput(this);
  return true;
}

void JACKMidiInDevice::Close() {
  if (port_ == nullptr) {
    return;
  }
  // Detaching comes first because it waits out a running Process, which still uses port_.
  client_.SetInput(nullptr);
  client_.UnregisterPort(port_);
  port_ = nullptr;
  client_.Release();
}

void JACKMidiInDevice::Process(jack_nframes_t frames) {
  void* buffer = jack_port_get_buffer(port_, frames);
  const jack_nframes_t count = jack_midi_get_event_count(buffer);
  if (count == 0 || !IsRunning()) {
    return;
  }
  for (jack_nframes_t i = 0; i < count; i++) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) == 0) {
      ReceiveBytes(event.buffer, static_cast<int>(event.size));
    }
  }
  // Signalled after the loop, so one wake covers all the period's events.
  client_.SignalInput();
}
