// The console's sound device: the SDL device plus the hardware master volume through the
// OSS mixer "/dev/mixer", which is optional. Main thread, except the audio handler
// inherited from SDLAudioDriver.
#pragma once

#include "Platform/SDLAudioDriver.h"

class DINGOOAudioDriver : public SDLAudioDriver {
public:
  // The volume is "VOLUME" when configured, else 65; it reaches the device with the first
  // SetVolume.
  explicit DINGOOAudioDriver(const AudioSettings& settings);
  ~DINGOOAudioDriver() override;

  bool InitDriver() override;
  void CloseDriver() override;

  int GetVolume() const { return volume_; }
  // Percent, written to both channels of the OSS master volume when the mixer is open.
  void SetVolume(int volume);
  bool HasMixerDevice() const { return mixer_ >= 0; }

private:
  int volume_ = 65;
  int mixer_ = -1;
};
