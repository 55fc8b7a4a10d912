// The pre-listen streamer's place on bus 8 of the mixing graph. It plays nothing yet:
// reading the chosen WAV file block by block comes with the sample import dialog. Until
// then it keeps the streaming state the player mixer reports and renders no sound.
// StartStreaming and StopStreaming run on the main thread, Render on the render thread
// under the mixing lock.
#pragma once

#include "Audio/AudioModule.h"

#include <atomic>
#include <string>

class AudioFileStreamer : public AudioModule {
public:
  bool Render(int32_t* buffer, int frameCount) override {
    (void)buffer;
    (void)frameCount;
    return false;
  }
  bool StartStreaming(const char* path) {
    path_ = path != nullptr ? path : "";
    streaming_.store(true, std::memory_order_relaxed);
    return true;
  }
  void StopStreaming() { streaming_.store(false, std::memory_order_relaxed); }
  bool IsStreaming() const { return streaming_.load(std::memory_order_relaxed); }

private:
  std::string path_;
  std::atomic<bool> streaming_{false};
};
