// The console's audio system; main thread.
#include "Platform/DINGOOAudio.h"

#include "Audio/AudioOutDriver.h"
#include "Platform/DINGOOAudioDriver.h"

DINGOOAudio::DINGOOAudio(const AudioSettings& settings)
    : Audio(settings) {}

void DINGOOAudio::Init() {
  if (driver_ != nullptr) {
    return;
  }
  // The settings after the configuration ("AUDIODEVICE", "AUDIOBUFFERSIZE",
  // "AUDIOPREBUFFERCOUNT") was applied.
  driver_ = new DINGOOAudioDriver(GetAudioSettings());
  Insert(new AudioOutDriver(driver_));
}

int DINGOOAudio::GetMixerVolume() { return driver_ != nullptr ? driver_->GetVolume() : 100; }

void DINGOOAudio::SetMixerVolume(int volume) {
  if (driver_ != nullptr) {
    driver_->SetVolume(volume);
  }
}
