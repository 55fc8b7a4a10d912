// A sound device driver and the ring of queued ticks between the render thread and the
// device's audio handler. Start, Stop, Init and Close run on the main thread; AddBuffer on
// the render thread; the device side (TakeBuffer, FreeBuffer) on the device's thread. The
// ring needs no lock: each slot is handed from one side to the other by its state alone.
#pragma once

#include "Audio/AudioSettings.h"
#include "System/AudioEvent.h"

#include <atomic>
#include <cstdint>

class AudioDriver : public AudioEventSubject {
public:
  // One slot's tick: its size in bytes followed by its 16-bit frames, in one allocation
  // made when the driver first starts.
  struct TickBuffer {
    int size;
    int slot;  // its place in the ring
    long tick; // the serial AddBuffer gave it; -1 for the silence a device is primed with
    int16_t* Data() { return reinterpret_cast<int16_t*>(this + 1); }
  };

  static constexpr int kRingSize = 50;
  // The largest tick the device side stages whole; larger ticks are staged in parts.
  static constexpr int kMaxTickBytes = 20000;
  // What one slot holds: the longest tick an output makes (10000 frames, a tempo below
  // 12 BPM), so that a tick of any tempo fits without an allocation.
  static constexpr int kSlotBytes = 10000 * 4;

  explicit AudioDriver(const AudioSettings& settings);
  // Frees the slots.
  ~AudioDriver() override;

  // Empties the ring and opens the device.
  virtual bool Init();
  virtual void Close();
  // Empties the ring, resets both indices and starts the device. The first start allocates
  // the ring's slots; false, with an error logged, when that fails.
  virtual bool Start();
  virtual void Stop();

  virtual bool InitDriver() = 0;
  virtual void CloseDriver() = 0;
  virtual bool StartDriver() = 0;
  virtual void StopDriver() = 0;
  // True when the device takes L, R, L, R …; false when it takes all left samples first.
  virtual bool Interleaved() = 0;
  virtual int GetPlayedBufferLevel() = 0;
  virtual double GetStreamTime() = 0;
  virtual int GetSampleRate() = 0;

  // Queues a copy of frameCount 16-bit stereo frames at the write index; nothing while not
  // playing. A full ring drops the oldest queued tick and the new one. Render thread; it
  // allocates nothing, and a tick longer than a slot is cut to the slot. Every call takes the
  // next serial number, counted from 0 at Start, queued or not; the result is the serial of
  // the queued tick, -1 when nothing was queued.
  long AddBuffer(const int16_t* data, int frameCount);
  // The serial number the next AddBuffer gives. Render thread.
  long GetNextTickSerial() const { return nextTick_; }

  // The device's clock (see DeviceClockEvent); observers are added and removed on the main
  // thread while the driver is stopped.
  DeviceClockSubject& GetDeviceClock() { return deviceClock_; }

  const AudioSettings& GetSettings() const { return settings_; }
  bool IsPlaying() const { return playing_.load(std::memory_order_acquire); }

  // Ticks dropped because the ring was full, since the last Start.
  int GetOverrunCount() const { return overruns_.load(std::memory_order_relaxed); }

protected:
  // Queues frames that are no tick (the silence a device is primed with): serial -1.
  void AddSilence(const int16_t* data, int frameCount);
  // Device side: takes the queued tick at the read index, if any, and advances the read
  // index; the slot stays the caller's until it gives it back with FreeBuffer.
  TickBuffer* TakeBuffer();
  // Device side: gives a taken slot back to the ring for the render thread to fill again;
  // nothing for none.
  void FreeBuffer(TickBuffer* buffer);
  // Empties every slot; only while neither side runs.
  void ClearRing();
  // Notifies every observer (render thread: a tick to render, device thread: a block played).
  void NotifyEvent(AudioEvent event) { Notify(event); }
  // Device side: the clock's events, see DeviceClockEvent.
  void NotifyTickStaged(long tick, int64_t frame);
  void NotifyDeviceBlock(int64_t endFrame, int frames);

  AudioSettings settings_;

private:
  // A slot is free (the render thread may fill it), queued (filled, waiting for the device)
  // or taken (the device side reads it).
  enum SlotState : int { kFree = 0, kQueued = 1, kTaken = 2 };
  struct Slot {
    std::atomic<int> state{kFree};
    TickBuffer* buffer = nullptr;
  };

  // Allocates every slot's buffer, once; false when memory runs out. Main thread.
  bool AllocateSlots();
  long Queue(const int16_t* data, int frameCount, long tick);

  std::atomic<bool> playing_{false};
  Slot ring_[kRingSize];
  // Owned by the render thread.
  int writeIndex_ = 0;
  long nextTick_ = 0;
  // Owned by the device side.
  int readIndex_ = 0;
  std::atomic<int> overruns_{0};
  DeviceClockSubject deviceClock_;
};
