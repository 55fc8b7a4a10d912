// The sound device through SDL2's audio: 44100 Hz, signed 16-bit, stereo. The audio handler
// runs on SDL's audio thread: it moves queued ticks into a staging area in front of the
// device, plays silence when nothing is queued, posts the render thread once per consumed
// tick and notifies the observers after every block. Init, Close, Start and Stop run on
// the main thread.
#pragma once

#include "Audio/AudioDriver.h"

#include <SDL.h>

#include <atomic>
#include <memory>

class SDLAudioDriverThread;

class SDLAudioDriver : public AudioDriver {
public:
  // Runs of underruns kept for inspection; later ones are only counted.
  static constexpr int kUnderrunRecords = 1024;

  explicit SDLAudioDriver(const AudioSettings& settings);
  ~SDLAudioDriver() override;

  bool InitDriver() override;
  void CloseDriver() override;
  bool StartDriver() override;
  void StopDriver() override;
  bool Interleaved() override { return true; }
  int GetPlayedBufferLevel() override { return 0; }
  double GetStreamTime() override;
  int GetSampleRate() override { return 44100; }

  // Render thread: one tick for the output.
  void RenderTick() { NotifyEvent(AudioEvent::kRenderTick); }

  // Bytes per device block, as SDL granted it.
  int GetBlockSize() const { return blockSize_; }
  // Blocks of silence played because no tick was queued, since the last start.
  int GetUnderrunCount() const { return underruns_.load(std::memory_order_acquire); }
  // The same underruns as runs: run i is GetUnderrunBlocks(i) blocks of silence played
  // after the device had taken GetUnderrunEntry(i) ring entries (pre-buffered silence
  // included). Underruns with no entry taken between them form one run, so a device that
  // outpaces the render thread for a while needs one record, not one per block. Runs after
  // the first kUnderrunRecords are only counted in GetUnderrunCount. Read them while the
  // device is stopped.
  int GetUnderrunRunCount() const { return underrunRuns_.load(std::memory_order_acquire); }
  long GetUnderrunEntry(int run) const { return underrunAt_[run]; }
  int GetUnderrunBlocks(int run) const { return underrunBlocks_[run]; }
  // Ring entries the device has taken since the last start.
  long GetEntriesTaken() const { return entriesTaken_.load(std::memory_order_acquire); }

protected:
  static void AudioCallback(void* userdata, Uint8* stream, int len);
  void FillDevice(Uint8* destination, int len);

  SDL_AudioDeviceID device_ = 0;
  bool subsystemStarted_ = false;

private:
  int blockSize_ = 0;
  Uint8* stagingAllocation_ = nullptr;
  Uint8* staging_ = nullptr;
  int stagingSize_ = 0;
  Uint8* silence_ = nullptr;
  int readPosition_ = 0;
  int writePosition_ = 0;
  // Frames handed to the device since the start; the device clock of the MIDI timing.
  int64_t deliveredFrames_ = 0;
  // A tick larger than the staging area leaves the rest of it here for the next block.
  TickBuffer* partial_ = nullptr;
  int partialOffset_ = 0;
  std::unique_ptr<SDLAudioDriverThread> thread_;
  Uint32 startTicks_ = 0;
  std::atomic<int> underruns_{0};
  std::atomic<int> underrunRuns_{0};
  std::atomic<long> entriesTaken_{0};
  long underrunAt_[kUnderrunRecords] = {};
  int underrunBlocks_[kUnderrunRecords] = {};
};
