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
  value = config->GetValue("AUDIOBUFFERSIZE");
  if (value != nullptr) {
    settings_.bufferSize = NumberText::ToInt(value);
  }
  value = config->GetValue("AUDIOPREBUFFERCOUNT");
  if (value != nullptr) {
    settings_.preBufferCount = NumberText::ToInt(value);
  }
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
