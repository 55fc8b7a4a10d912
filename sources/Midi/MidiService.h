// The MIDI service: the output devices the platform offers, the one that is open, and the
// ring of 20 queues between the sequencer and that device. Every sequencer tick fills one
// queue (the clock pulse, then the MIDI instruments' messages); the queue leaves when the
// sound device plays the tick, "MIDIDELAY" device blocks later, so MIDI is heard in step with
// the audio that is heard rather than with the audio that is computed.
//
// How a queue finds its tick: the sound device reports every tick it takes from its ring
// (OnTickStaged: the tick's serial number and the frame of the device's stream where it
// starts) and every block it hands to the hardware (OnDeviceBlock). The tick's queue is
// armed when its tick is staged, counts down "MIDIDELAY" blocks and is then released to the
// output with the frame and the estimated time at which it is due, so that a device able to
// place events in time (a sender thread, a JACK period) can place them exactly.
//
// Threads: OnTick, OnTickRendering and QueueMessage on the render thread under the mixing
// lock (QueueMessage also on the main thread under the same lock, when the player starts or
// stops); OnTickStaged and OnDeviceBlock on the sound device's thread, without a lock;
// everything else on the main thread. The render thread only writes the queue at the write
// index and the device's thread only releases queues other than it, so the two never touch
// the same queue; the write index moving on is the hand-over.
#pragma once

#include "Foundation/T_Factory.h"
#include "Foundation/T_SimpleList.h"
#include "Midi/MidiDeviceClock.h"
#include "Midi/MidiOutDevice.h"
#include "Model/Instruments/I_MidiQueue.h"
#include "Model/Project/I_MidiOutputs.h"
#include "System/AudioEvent.h"
#include "System/Process/EventPoster.h"

#include <atomic>
#include <cstdint>
#include <string>

class MidiService : public T_Factory<MidiService>,
                    public T_SimpleList<MidiOutDevice>,
                    public I_MidiQueue,
                    public I_MidiOutputs,
                    public DeviceClockObserver,
                    public I_PostedEventTarget {
public:
  // Queues of messages, one per sequencer tick in flight.
  static constexpr int kQueueCount = 20;
  // Messages one tick can hold: eight channels of notes, controllers and program changes
  // with their table commands, and the clock, fit many times over.
  static constexpr int kQueueCapacity = 256;
  // Queues kept free for the ticks the render thread computes ahead: when fewer are left, a
  // waiting queue is released before its countdown ends (with its due time unchanged).
  static constexpr int kSpareQueues = 4;

  // Reads "MIDIDELAY" and "MIDISENDSYNC", and becomes the model's MIDI queue and output
  // list (I_MidiQueue, I_MidiOutputs) until it is destroyed.
  MidiService();
  ~MidiService() override;

  // The installed service (not the model's views of it, which the same object also is).
  using T_Factory<MidiService>::GetInstance;
  using T_Factory<MidiService>::Install;

  // Lets the platform add its devices (Insert); the base has none. Main thread.
  virtual void BuildDriverList() {}

  // Called once when the application window is built: closes any open output, empties the
  // output list and has the platform fill it again.
  void Init();
  // The mixing service's start, when a project is opened: every queue empty, both indices
  // back to the start. The sound device is not running yet.
  void Start();
  // The mixing service's stop, when the project is closed, after the sound device stopped:
  // whatever is still queued (the note-offs and the stop of the last playback) goes to the
  // output, then the output is stopped and closed.
  void Stop();
  // Closes the output the same way; when the application window closes.
  void CloseDevice();
  // The requested output device, opened at the next playback start. Main thread.
  void SetDeviceName(const char* name) override;
  const std::string& GetRequestedDevice() const { return requestedDevice_; }

  // The player's notices. OnPlayerStart and OnPlayerStop on the main thread under the mixing
  // lock (the render thread waits); OnTick on the render thread.
  void OnPlayerStart();
  void OnPlayerStop();
  void OnTick();

  // The sound device's tick bookkeeping, passed on by the mixing service. OnTickRendering:
  // the serial number the device will give the tick being rendered (render thread, after
  // OnTick, before the tick is queued). OnTickStaged: that tick was taken for the device,
  // its first frame at device frame `frame`. OnDeviceBlock: a block of `frames` frames went
  // to the device, the stream reaching `endFrame` (both on the device's thread).
  void OnTickRendering(long tick);
  void OnTickStaged(long tick, int64_t frame);
  void OnDeviceBlock(int64_t endFrame, int frames);
  // The device clock's events (the mixing service attaches the service to the output's
  // clock while it runs), handed to OnTickStaged and OnDeviceBlock.
  void OnNotify(const DeviceClockEvent& event) override;

  // Appends the message to the current tick's queue when an output is open.
  void QueueMessage(const MidiMessage& message) override;

  // The output devices, in list order (I_MidiOutputs, for the project's device list and the
  // project view).
  int GetOutputCount() override;
  const char* GetOutputName(int index) override;
  MidiOutDevice* GetOutputDevice(int index);
  MidiOutDevice* FindOutputDevice(const char* name);

  // The open output, none when closed. Main thread.
  MidiOutDevice* GetOutput() const { return output_.load(std::memory_order_acquire); }
  bool HasOutput() const { return GetOutput() != nullptr; }
  bool IsSendingSync() const { return sendSync_; }
  int GetDelay() const { return delay_; }

  // A device thread asks for the main thread: a device failed or input arrived. The request
  // is posted to the main loop (EventPoster), which then runs OnPostedEvent. Any thread but a
  // real-time one; requests are merged until ProcessPending runs. Without a poster nothing
  // is posted, and the caller's owner runs ProcessPending itself.
  void RequestAttention();
  // Main thread: closes an output that failed, with one log line and one status line;
  // playback goes on without MIDI. Then applies what the MIDI inputs received and closes an
  // input that failed (MidiInputs::ProcessQueues).
  void ProcessPending();
  void OnPostedEvent(int32_t code) override;

  // For tests and traces.
  int GetWriteIndex() const { return writeIndex_.load(std::memory_order_relaxed); }
  int GetReadIndex() const { return readIndex_; }
  // The messages in queue `index` now; meaningful while no tick runs.
  int GetQueueLength(int index) const;
  const MidiMessage& GetQueueMessage(int index, int position) const;
  // Messages dropped because their tick's queue was full, and ticks whose messages joined
  // the previous tick's queue because every queue was still waiting for its tick to be heard.
  long GetDroppedCount() const { return dropped_.load(std::memory_order_relaxed); }
  long GetMergedTickCount() const { return merged_.load(std::memory_order_relaxed); }
  const MidiDeviceClock& GetDeviceClock() const { return clock_; }

private:
  enum QueueState { QS_FREE = 0, QS_BUSY = 1 };

  struct TickQueue {
    MidiMessage messages[kQueueCapacity];
    std::atomic<int> count{0};
    std::atomic<int> state{QS_FREE};
    // Serial of the tick the queue belongs to; -1 before it is known.
    std::atomic<long> tick{-1};
    // The sound device's thread only: armed when the tick is staged, the blocks left, and
    // the device frame of the tick's first frame.
    bool armed = false;
    int countdown = 0;
    int64_t frame = 0;
  };

  // Keeps the sound device's thread out of the queues and the output until Resume: the
  // main thread then has them to itself (the render thread must be waiting on the mixing
  // lock or stopped, unless only finished queues are touched).
  void Hold();
  void Resume();
  // Sends every queue still waiting, oldest first, to the output at once and empties it;
  // with includeCurrent the queue at the write index too. Inside Hold.
  void FlushQueues(bool includeCurrent);
  // Releases, in tick order, every armed queue whose countdown ran out. Device's thread.
  void ReleaseDue();
  void Release(TickQueue& queue);
  // Flushes, stops and closes the output; the output becomes none.
  void CloseOutput(bool includeCurrent);
  void ResetQueues();

  std::string requestedDevice_;
  std::atomic<MidiOutDevice*> output_{nullptr};
  TickQueue queues_[kQueueCount];
  std::atomic<int> writeIndex_{0};
  // The queue released last; the sound device's thread only (and the main thread in Hold).
  int readIndex_ = kQueueCount - 1;
  // Device blocks between a tick's audio going to the device and its messages ("MIDIDELAY").
  int delay_ = 1;
  // Clock, start and stop messages are sent ("MIDISENDSYNC").
  bool sendSync_ = true;
  // Frames of the device's last block; the sound device's thread.
  int blockFrames_ = 1024;
  MidiDeviceClock clock_;
  std::atomic<bool> hold_{false};
  std::atomic<bool> deviceSideBusy_{false};
  std::atomic<long> dropped_{0};
  std::atomic<long> merged_{0};
  std::atomic<bool> attentionPending_{false};
};
