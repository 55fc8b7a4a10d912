// A sound device driver and the ring of queued ticks between the render thread and the
// device's audio handler. Start, Stop, Init and Close run on the main thread; AddBuffer on
// the render thread; the device side (TakeBuffer) on the device's thread. The ring needs
// no lock: each entry is handed over by its pointer alone.
#pragma once

#include "Audio/AudioSettings.h"
#include "System/AudioEvent.h"

#include <atomic>
#include <cstdint>

class AudioDriver : public AudioEventSubject {
public:
  // One queued tick: its size in bytes followed by its 16-bit frames, in one allocation, so
  // that whoever takes the pointer out of the ring owns size and data together.
  struct TickBuffer {
    int size;
    int16_t* Data() { return reinterpret_cast<int16_t*>(this + 1); }
  };

  static constexpr int kRingSize = 50;
  // The largest tick the device side stages whole; larger ticks are staged in parts.
  static constexpr int kMaxTickBytes = 20000;

  explicit AudioDriver(const AudioSettings& settings);
  // Frees whatever is still queued.
  ~AudioDriver() override;

  // Empties the ring and opens the device.
  virtual bool Init();
  virtual void Close();
  // Empties the ring, resets both indices and starts the device.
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
  // playing. A full ring drops the oldest queued tick and the new one. Render thread.
  void AddBuffer(const int16_t* data, int frameCount);

  const AudioSettings& GetSettings() const { return settings_; }
  bool IsPlaying() const { return playing_.load(std::memory_order_acquire); }

  // Ticks dropped because the ring was full, since the last Start.
  int GetOverrunCount() const { return overruns_.load(std::memory_order_relaxed); }

protected:
  // Device side: takes the queued tick at the read index, if any, and advances the read
  // index; the caller owns the result and frees it with FreeBuffer.
  TickBuffer* TakeBuffer();
  static void FreeBuffer(TickBuffer* buffer);
  // Frees every queued tick; only while neither side runs.
  void ClearRing();
  // Notifies every observer (render thread: a tick to render, device thread: a block played).
  void NotifyEvent(AudioEvent event) { Notify(event); }

  AudioSettings settings_;

private:
  std::atomic<bool> playing_{false};
  std::atomic<TickBuffer*> ring_[kRingSize];
  // Owned by the render thread.
  int writeIndex_ = 0;
  // Owned by the device side.
  int readIndex_ = 0;
  std::atomic<int> overruns_{0};
};
