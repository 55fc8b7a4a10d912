// The pre-listen streamer: a module of bus 8 of the mixing graph that plays a WAV file of the
// sample library, block by block as the graph asks for frames, so the user hears a file
// before importing it. Each 16-bit sample s is mixed in as (s >> (shift + 1)) x 32768, the
// shift being "PRELISTENATTENUATION" (default 1: a quarter of the amplitude); a mono file
// sounds in both channels.
//
// StartStreaming and StopStreaming run on the main thread under the mixing lock (the player
// mixer takes it): they open the file, reserve its read block and release the file before,
// so that Render, on the render thread under the same lock, only reads the open file into
// that block: it allocates, releases and logs nothing. A file that ends (or is cut short on
// disk while it plays) stops the stream with silence after its last frame; the line that
// says so is logged by the main thread's next call.
#pragma once

#include "Audio/AudioModule.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WavFile;

class AudioFileStreamer : public AudioModule {
public:
  // Frames read per file access; a longer tick takes several.
  static constexpr int kBlockFrames = 2048;

  AudioFileStreamer();
  ~AudioFileStreamer() override;
  AudioFileStreamer(const AudioFileStreamer&) = delete;
  AudioFileStreamer& operator=(const AudioFileStreamer&) = delete;

  // Opens the file (an aliased path) and plays it from its start at the next tick, in place
  // of any file playing. False, with the reason given back and logged, when the file cannot
  // be opened or is not a WAV file the reader takes: nothing plays then.
  bool StartStreaming(const char* path, std::string* reason = nullptr);
  // Silences the stream from the next tick on and releases the file.
  void StopStreaming();
  bool IsStreaming() const { return streaming_.load(std::memory_order_acquire); }
  // The attenuation in use: the right shift of the last start.
  int GetShift() const { return shift_; }

  // Render thread: the next frameCount frames of the file, false when nothing streams.
  bool Render(int32_t* buffer, int frameCount) override;

private:
  // Main thread: releases the file and logs how the last stream ended.
  void Release();

  std::unique_ptr<WavFile> file_;
  std::string path_;
  // The frames of one block as the reader converts them: kBlockFrames stereo frames.
  std::vector<int16_t> block_;
  int channels_ = 0;
  // Frames of the file, and frames already played.
  int size_ = 0;
  int position_ = 0;
  int shift_ = 1;
  std::atomic<bool> streaming_{false};
  // Written by the render thread when the stream ended by itself, for the main thread's
  // log: the file's frame count at its end, or the frame at which a read came short.
  std::atomic<int> endedAt_{-1};
  std::atomic<bool> cutShort_{false};
};
