// The console's serial MIDI output, "RS-97 Serial": a POSIX terminal device set to 8 data
// bits, no parity, the configured rate and no line processing. The port is "MIDISERIALPORT"
// (default "/dev/ttyS1") and the rate "MIDISERIALRATE" (default 57600); the port's own
// settings come back when it closes.
//
// The service releases a tick's messages a little before they are due; a sender thread of
// the device's own writes them when they are due, without blocking: bytes the port cannot
// take yet wait in the device's buffer, and a message that finds the buffer full is dropped
// whole and counted, so the port never sees half a message. A port that goes away (a
// pseudo-terminal's other end closed, a USB adapter pulled) is reported as a failure.
//
// Threads: Init, Close, Start and Stop on the main thread; SendQueue and SendMessage on the
// sound device's thread (or the main thread when the service flushes); the sender thread
// between Init and Close.
#pragma once

#include "Foundation/T_RealTimeQueue.h"
#include "Midi/MidiOutDevice.h"

#include <termios.h>

#include <atomic>
#include <string>
#include <thread>

class DINGOOSerialMidiDevice : public MidiOutDevice {
public:
  static constexpr const char* kName = "RS-97 Serial";
  static constexpr const char* kDefaultPort = "/dev/ttyS1";
  static constexpr int kDefaultRate = 57600;
  // Bytes waiting for the port: a quarter of a second of MIDI at its own rate.
  static constexpr int kBufferSize = 1024;

  // Reads "MIDISERIALPORT" and "MIDISERIALRATE".
  DINGOOSerialMidiDevice();
  ~DINGOOSerialMidiDevice() override;

  // Opens the port for reading and writing, saves its settings and applies ours; false,
  // with the port closed, when either fails.
  bool Init() override;
  // Sends what is still waiting (for a short while at most), restores the port's settings
  // and closes it.
  void Close() override;
  bool Start() override { return true; }
  void Stop() override {}
  void SendQueue(const MidiMessage* messages, int count, const MidiTime& when) override;
  // At once.
  void SendMessage(const MidiMessage& message) override;
  long GetDroppedCount() const override { return dropped_.load(std::memory_order_relaxed); }

  const std::string& GetPort() const { return port_; }
  int GetRate() const { return rate_; }
  bool IsOpen() const { return descriptor_ >= 0; }

private:
  // One message for the sender: when it is due (steady clock seconds, negative: at once)
  // and its bytes.
  struct Pending {
    double seconds;
    uint8_t bytes[3];
    uint8_t length;
  };

  void Enqueue(const MidiMessage& message, double seconds);
  void Wake();
  void Run();
  // Writes what the port takes; false when the port is gone.
  bool WriteBuffer();
  void Fail(const char* what, int error);

  std::string port_;
  int rate_ = kDefaultRate;
  int descriptor_ = -1;
  // Wakes the sender thread: an event counter.
  int wake_ = -1;
  struct termios saved_ = {};
  std::thread sender_;
  std::atomic<bool> stopping_{false};
  // True while the sender has nothing left to write.
  std::atomic<bool> idle_{true};
  T_RealTimeQueue<Pending, 4096> queue_;
  // The sender thread's bytes not yet taken by the port.
  uint8_t buffer_[kBufferSize];
  int buffered_ = 0;
  std::atomic<long> dropped_{0};
};
