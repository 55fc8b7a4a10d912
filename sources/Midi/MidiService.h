// The MIDI service: per-tick queues of outgoing messages released as the audio device
// consumes blocks, and the notices of playback start and stop. No device is registered yet,
// so no output ever opens and nothing is queued or sent; the tick and release bookkeeping
// already runs so that devices can be added by BuildDriverList.
// Threads: OnTick on the render thread under the mixing lock; Update on the audio device's
// thread; the rest on the main thread.
#pragma once

#include "Foundation/T_Factory.h"
#include "System/AudioEvent.h"

#include <atomic>
#include <string>

class MidiService : public T_Factory<MidiService>, public AudioEventObserver {
public:
  // Queues of messages, one per sequencer tick.
  static constexpr int kQueueCount = 20;

  MidiService();
  ~MidiService() override = default;

  // The audio output's notification: a consumed device block counts down towards the release
  // of the next queue; render ticks are ignored.
  void OnNotify(const AudioEvent& event) override;
  // Lets the platform add its devices; the base has none.
  virtual void BuildDriverList() {}

  // Called once when the application window is built.
  void Init();
  // The mixing service's start and stop, when a project is opened and closed.
  void Start();
  void Stop();
  // Closes the output device; when the application window closes.
  void CloseDevice();
  // The requested output device, opened at the next playback start.
  void SetDeviceName(const char* name);

  // The player's notices: playback started, stopped, and one sequencer tick.
  void OnPlayerStart();
  void OnPlayerStop();
  void OnTick();

  bool HasOutput() const { return false; }
  int GetWriteIndex() const { return writeIndex_; }
  int GetReadIndex() const { return readIndex_.load(std::memory_order_relaxed); }

private:
  // Sets the release countdown to the delay; a delay of 0 releases the next queue at once.
  void ArmRelease();
  void ReleaseQueue();

  std::string requestedDevice_;
  int writeIndex_ = 0;
  std::atomic<int> readIndex_{0};
  // Device blocks between a tick and the release of its queue ("MIDIDELAY").
  int delay_ = 1;
  // Blocks left before the next release; written by the render thread when arming and by
  // the device thread when counting down.
  std::atomic<int> countdown_{0};
  // Clock, start and stop messages are sent ("MIDISENDSYNC").
  bool sendSync_ = true;
};
