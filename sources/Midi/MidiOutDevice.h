// An output device of the MIDI service: a serial port, a JACK port. Init, Close, Start and
// Stop run on the main thread. SendQueue runs on the sound device's thread when the service
// releases a tick's queue, or on the main thread when the service flushes its queues before
// a close; never on two threads at once. A device that vanishes while it is used (a port
// closed, a server stopped) calls ReportFailure on whichever thread found out; the service
// then closes it on the main thread.
#pragma once

#include "Model/Instruments/MidiMessage.h"

#include <atomic>
#include <cstdint>
#include <string>

// When a released queue is due: the frame of the sound device's stream at which its messages
// belong (the tick's first frame, moved by "MIDIDELAY" device blocks) and the time of the
// steady clock estimated for that frame, in seconds. A negative time asks for the messages at
// once.
struct MidiTime {
  int64_t frame = 0;
  double seconds = -1.0;
};

class MidiOutDevice {
public:
  explicit MidiOutDevice(const char* name);
  virtual ~MidiOutDevice() = default;
  MidiOutDevice(const MidiOutDevice&) = delete;
  MidiOutDevice& operator=(const MidiOutDevice&) = delete;

  const std::string& GetName() const { return name_; }

  // Opens the device; false when it cannot be used.
  virtual bool Init() = 0;
  virtual void Close() = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  // The messages of one released queue, in order, all due at the same time. The base hands
  // each to SendMessage.
  virtual void SendQueue(const MidiMessage* messages, int count, const MidiTime& when);
  virtual void SendMessage(const MidiMessage& message) = 0;

  // Messages the device had no room for since it was opened; each was dropped whole.
  virtual long GetDroppedCount() const { return 0; }

  bool HasFailed() const { return failed_.load(std::memory_order_acquire); }
  // What went wrong, once HasFailed is true.
  const char* GetFailure() const { return failure_; }

protected:
  // Marks the device as gone (first report wins) and asks the service to close it. Any
  // thread but a real-time one: it may wake the main thread.
  void ReportFailure(const char* reason);
  // Clears the failure mark; when the device is opened again.
  void ClearFailure();

private:
  std::string name_;
  std::atomic<bool> failed_{false};
  std::atomic<bool> failing_{false};
  char failure_[128] = {};
};
