// A MIDI input as a controller source of class "midi", named like the device. The driver's
// thread hands it bytes (ReceiveBytes) or whole messages (ReceiveMessage); they wait in a
// queue without locks until the main thread applies them (ProcessQueue) to the channels that
// bindings asked for, and notifies the ones that changed. Channel names are
// channel:type:number, the MIDI channel 0-15 and a number 0-127, with the types "cc" (and its
// encoding marks), "note", "note+", "at", "pb", "cat" and "pc". A platform derives its
// devices from this class and implements Init, Close and the driver's start and stop.
#pragma once

#include "Controls/ControllerSource.h"
#include "Foundation/T_RealTimeQueue.h"
#include "Midi/MidiChannel.h"
#include "Midi/MidiInParser.h"

#include <atomic>
#include <memory>
#include <vector>

class MidiInDevice : public ControllerSource {
public:
  static constexpr int kMidiChannels = 16;
  static constexpr int kNumbers = 128;
  static constexpr int kQueueCapacity = 1024;

  explicit MidiInDevice(const char* name);
  ~MidiInDevice() override;

  // The channel of that name, made on the first request; none for a name that is no channel.
  Channel* GetChannel(const char* name) override;
  // True between a successful Start and Stop.
  bool IsRunning() override { return running_.load(std::memory_order_acquire); }

  // Opens and closes the device (main thread).
  virtual bool Init() = 0;
  virtual void Close() = 0;
  // Starts the driver, and the device runs when it did; Stop stops both.
  bool Start();
  void Stop();

  // Main thread: applies the queued messages, oldest first, then notifies every channel that
  // changed.
  void ProcessQueue();
  // Applies one message to the channels without notifying anyone.
  void ApplyMessage(const MidiMessage& message);

  // The driver's thread: bytes as they came from the device, parsed as a stream, or one
  // message already whole. A full queue drops whole messages and counts them. Real-time safe.
  void ReceiveBytes(const uint8_t* bytes, int count);
  void ReceiveMessage(const MidiMessage& message);
  long GetDroppedCount() const { return dropped_.load(std::memory_order_relaxed); }

  bool HasFailed() const { return failed_.load(std::memory_order_acquire); }

protected:
  virtual bool StartDriver() = 0;
  virtual void StopDriver() = 0;
  // The device is gone; the main thread closes it (MidiInputs::ProcessQueues). Not on a
  // real-time thread.
  void ReportFailure();
  void ClearFailure() { failed_.store(false, std::memory_order_release); }

private:
  // The channel slot a name refers to, and whether the name asks for a toggle, the encoding
  // and wrap; none for a name that is no channel.
  std::unique_ptr<MidiChannel>* Slot(const char* name, bool& toggle, int& encoding, bool& wrap,
                                     bool& fine);
  void ApplyController(int midiChannel, int controller, int value);
  static void SetEncoded(MidiChannel& channel, int value);
  static void SetFineHalf(MidiChannel& channel, int value, bool high);

  std::atomic<bool> running_{false};
  std::atomic<bool> failed_{false};
  bool dumpEvents_ = false;
  std::unique_ptr<MidiChannel> controllers_[kMidiChannels][kNumbers];
  std::unique_ptr<MidiChannel> notes_[kMidiChannels][kNumbers];
  std::unique_ptr<MidiChannel> pressures_[kMidiChannels][kNumbers];
  std::unique_ptr<MidiChannel> pitchBends_[kMidiChannels];
  std::unique_ptr<MidiChannel> channelPressures_[kMidiChannels];
  std::unique_ptr<MidiChannel> programs_[kMidiChannels];
  // Every channel made so far, for the notification after a queue was applied.
  std::vector<MidiChannel*> made_;
  T_RealTimeQueue<MidiMessage, kQueueCapacity> queue_;
  MidiInParser parser_;
  std::atomic<long> dropped_{0};
};
