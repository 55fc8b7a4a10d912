// An output without device or thread: each RenderTick computes exactly one tick, with the
// same notification the render threads send, converts it as the device output does and
// hands it to a sink. The headless renderer and the tests drive the engine through it;
// every call runs on the caller's thread.
#pragma once

#include "Audio/AudioOut.h"
#include "Audio/TickSink.h"

class PulledAudioOut : public AudioOut {
public:
  PulledAudioOut() = default;
  ~PulledAudioOut() override;

  bool Init() override;
  void Close() override;
  void Start() override { started_ = true; }
  void Stop() override { started_ = false; }
  void Trigger() override;
  bool Clipped() override { return clipped_; }
  int GetPlayedBufferLevel() override { return 0; }
  std::string GetAudioAPI() override { return "Internal"; }
  std::string GetAudioDevice() override { return "Pulled"; }
  int GetAudioBufferSize() override { return 0; }
  int GetAudioRequestedBufferSize() override { return 0; }
  int GetAudioPreBufferCount() override { return 0; }
  double GetStreamTime() override { return static_cast<double>(framesPlayed_) / 44100.0; }

  // The sink the converted ticks go to; none discards them. Not owned.
  void SetSink(I_TickSink* sink) { sink_ = sink; }

  // Runs one tick: the sequencer advances and the graph renders, under the mixing lock.
  // Returns the frames of that tick, 0 when the output is not started or not observed.
  int RenderTick();

  // The graph values of the last tick, before conversion (2 × frames values), and whether
  // the graph reported sound.
  const int32_t* GetMixBuffer() const { return mixBuffer_; }
  bool HasSound() const { return hasSound_; }
  int GetFrameCount() const { return frameCount_; }
  // Frames rendered since Init.
  int64_t GetFramesPlayed() const { return framesPlayed_; }

private:
  I_TickSink* sink_ = nullptr;
  int32_t* mixBuffer_ = nullptr;
  int16_t* outBuffer_ = nullptr;
  bool started_ = false;
  bool clipped_ = false;
  bool hasSound_ = false;
  int frameCount_ = 0;
  int64_t framesPlayed_ = 0;
};
