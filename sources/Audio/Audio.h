// The audio system: the list of outputs (it owns them) and the device volume. One instance
// is installed at start-up; main thread.
#pragma once

#include "Audio/AudioSettings.h"
#include "Foundation/T_Factory.h"
#include "Foundation/T_SimpleList.h"

class AudioOut;

class Audio : public T_Factory<Audio>, public T_SimpleList<AudioOut> {
public:
  // Each setting is replaced by its configuration key when present ("AUDIOAPI",
  // "AUDIODEVICE", "AUDIOBUFFERSIZE", "AUDIOPREBUFFERCOUNT"); the result is logged.
  explicit Audio(const AudioSettings& settings);
  // Stops and closes every output before the list deletes them.
  ~Audio() override;

  // Creates the outputs; the base has none.
  virtual void Init() {}
  // Closes each output.
  virtual void Close();
  virtual int GetSampleRate() { return 44100; }
  // Device volume in percent.
  virtual int GetMixerVolume() { return 100; }
  virtual void SetMixerVolume(int volume) { (void)volume; }

  // The first output, or none.
  AudioOut* GetFirst();
  // The settings after the configuration was applied.
  const AudioSettings& GetAudioSettings() const { return settings_; }

protected:
  AudioSettings settings_;
};
