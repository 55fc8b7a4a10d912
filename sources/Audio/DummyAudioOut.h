// The output of the two offline render modes: no device; its thread runs one tick after
// another and the graph's file writers keep what each tick rendered. Init, Close, Start and
// Stop run on the main thread, Trigger on the output's thread under the mixing lock.
#pragma once

#include "Audio/AudioOut.h"

#include <memory>

class DummyOutThread;

class DummyAudioOut : public AudioOut {
public:
  DummyAudioOut();
  ~DummyAudioOut() override;

  bool Init() override;
  void Close() override;
  // Creates and starts the thread.
  void Start() override;
  // Asks the thread to end and waits until it has finished its last tick. Must not be
  // called while holding the mixing lock, which that last tick may be waiting for.
  void Stop() override;
  void Trigger() override;
  bool Clipped() override { return false; }
  int GetPlayedBufferLevel() override { return 0; }
  std::string GetAudioAPI() override { return "Internal"; }
  std::string GetAudioDevice() override { return "Dummy"; }
  int GetAudioBufferSize() override { return 0; }
  int GetAudioRequestedBufferSize() override { return 0; }
  int GetAudioPreBufferCount() override { return 0; }
  double GetStreamTime() override { return 0.0; }

private:
  int32_t* mixBuffer_ = nullptr;
  std::unique_ptr<DummyOutThread> thread_;
};
