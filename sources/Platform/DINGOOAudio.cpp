// The console's audio system; main thread.
#include "Platform/DINGOOAudio.h"

#include "Audio/AudioOutDriver.h"
#include "Platform/DINGOOAudioDriver.h"

DINGOOAudio::DINGOOAudio(const AudioSettings& settings)
    : Audio(settings), startupSettings_(settings) {}

void DINGOOAudio::Init() {
  if (driver_ != nullptr) {
    return;
  }
  driver_ = new DINGOOAudioDriver(startupSettings_);
  Insert(new AudioOutDriver(driver_));
}

int DINGOOAudio::GetMixerVolume() { return driver_ != nullptr ? driver_->GetVolume() : 100; }

void DINGOOAudio::SetMixerVolume(int volume) {
  if (driver_ != nullptr) {
    driver_->SetVolume(volume);
  }
}
