// The console's audio system: one output on the console's sound device. Main thread.
#pragma once

#include "Audio/Audio.h"

class DINGOOAudioDriver;

class DINGOOAudio : public Audio {
public:
  explicit DINGOOAudio(const AudioSettings& settings);

  // Creates the driver from the start-up settings and its output.
  void Init() override;
  int GetMixerVolume() override;
  void SetMixerVolume(int volume) override;

  DINGOOAudioDriver* GetDriver() { return driver_; }

private:
  // Owned by the output that wraps it.
  DINGOOAudioDriver* driver_ = nullptr;
  // The start-up settings, which the driver is built with.
};
