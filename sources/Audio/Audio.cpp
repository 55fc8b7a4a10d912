// The audio system; main thread.
#include "Audio/Audio.h"

#include "Audio/AudioOut.h"
#include "Foundation/NumberText.h"
#include "System/Config.h"
#include "System/Console/Trace.h"

Audio::Audio(const AudioSettings& settings) : T_SimpleList<AudioOut>(true), settings_(settings) {
  Config* config = Config::GetInstance();
  const char* value = config->GetValue("AUDIOAPI");
  if (value != nullptr) {
    settings_.audioAPI = value;
  }
  value = config->GetValue("AUDIODEVICE");
  if (value != nullptr) {
    settings_.audioDevice = value;
  }
  // Device blocks of 64 to 4096 frames (the device takes a 16-bit count); fewer silent
  // blocks ahead than the ring of queued ticks holds.
  settings_.bufferSize = config->GetIntValue("AUDIOBUFFERSIZE", settings_.bufferSize, 64, 4096);
  settings_.preBufferCount =
      config->GetIntValue("AUDIOPREBUFFERCOUNT", settings_.preBufferCount, 0, 40);
  Trace::Log("AUDIO", "Audio object initialised with");
  Trace::Log("AUDIO", "Api:%s", settings_.audioAPI.c_str());
  Trace::Log("AUDIO", "Device:%s", settings_.audioDevice.c_str());
  Trace::Log("AUDIO", "Buffer size:%d", settings_.bufferSize);
  Trace::Log("AUDIO", "Pre Buffer Count:%d", settings_.preBufferCount);
}

Audio::~Audio() {
  // An output deleted while its thread still ran would be used after its end.
  for (Node* node = Head(); node != nullptr; node = node->next) {
    node->item->Stop();
  }
  Close();
}

void Audio::Close() {
  for (Node* node = Head(); node != nullptr; node = node->next) {
    node->item->Close();
  }
}

AudioOut* Audio::GetFirst() { return Head() != nullptr ? Head()->item : nullptr; }
