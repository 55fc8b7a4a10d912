// The JACK MIDI input, a MIDI control source named by its port name "velmora:midi_in": the
// events of every JACK period go through the input's byte parser into its queue, and the
// main thread is woken to apply them. Threads: Init, Close, the driver's start and stop on
// the main thread; Process on JACK's real-time thread; OnServerLost on the client's helper
// thread.
#pragma once

#include "Midi/MidiInDevice.h"

#include <jack/jack.h>

class JACKMidiClient;

class JACKMidiInDevice : public MidiInDevice {
public:
  static constexpr const char* kName = "velmora:midi_in";
  static constexpr const char* kPortName = "midi_in";

  explicit JACKMidiInDevice(JACKMidiClient& client);
  ~JACKMidiInDevice() override;

  bool Init() override;
  void Close() override;

  void Process(jack_nframes_t frames);
  void OnServerLost() { ReportFailure(); }

protected:
  bool StartDriver() override { return port_ != nullptr; }
  void StopDriver() override {}

private:
  JACKMidiClient& client_;
  jack_port_t* port_ = nullptr;
};
