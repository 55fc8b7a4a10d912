// The JACK MIDI output, listed by its port name "velmora:midi_out". The service releases a
// tick's queue with the frame of the sound device's stream at which it is due; this device
// turns that into a frame of the JACK server's clock and writes each event at its offset
// inside the JACK period that plays it, one JACK period later than the clocks say (a period's
// events must be there when the period begins). The first queue after the device opened anchors the
// two clocks; later ones keep the anchor, so events stand exactly as far apart in JACK frames
// as their ticks are in the sound device's frames. Only when the two clocks have drifted
// apart by more than kTolerance frames (two sound cards that do not share a crystal) is the
// anchor set again. Threads: Init, Close on the main thread; SendQueue and SendMessage on the
// sound device's thread (or the main thread when the service flushes); Process on JACK's
// real-time thread; OnServerLost on the client's helper thread.
#pragma once

#include "Foundation/T_RealTimeQueue.h"
#include "Midi/MidiOutDevice.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdint>

class JACKMidiClient;

class JACKMidiOutDevice : public MidiOutDevice {
public:
  static constexpr const char* kName = "velmora:midi_out";
  static constexpr const char* kPortName = "midi_out";
  // How far (in JACK frames) the anchored placement may stray from where the clocks say an
  // event is due before the anchor is set again.
  static constexpr int kTolerance = 1024;

  explicit JACKMidiOutDevice(JACKMidiClient& client);
  ~JACKMidiOutDevice() override;

  bool Init() override;
  void Close() override;
  bool Start() override { return true; }
  void Stop() override {}
  void SendQueue(const MidiMessage* messages, int count, const MidiTime& when) override;
  // In the period running now.
  void SendMessage(const MidiMessage& message) override;
  long GetDroppedCount() const override { return dropped_.load(std::memory_order_relaxed); }

  // Times the anchor between the two clocks was set since Init (the first included).
  long GetAnchorCount() const { return anchors_.load(std::memory_order_relaxed); }

  void Process(jack_nframes_t frames);
  void OnServerLost();

private:
  struct Event {
    jack_nframes_t frame;
    uint8_t bytes[3];
    uint8_t length;
  };

  void Push(const MidiMessage& message, jack_nframes_t frame);

  JACKMidiClient& client_;
  jack_port_t* port_ = nullptr;
  T_RealTimeQueue<Event, 4096> events_;
  // The anchor: a frame of the sound device's stream and the JACK frame it stands for.
  bool anchored_ = false;
  int64_t anchorFrame_ = 0;
  jack_nframes_t anchorJack_ = 0;
  std::atomic<long> dropped_{0};
  std::atomic<long> anchors_{0};
};
