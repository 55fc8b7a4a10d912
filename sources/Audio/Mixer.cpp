// The "MIXER" section; main thread.
#include "Audio/Mixer.h"

Mixer::Mixer() : Persistent("MIXER") {
  for (int i = 0; i < 8; i++) {
    channelBus_[i] = static_cast<unsigned char>(i);
  }
}

void Mixer::SaveContent(tinyxml2::XMLElement* element) { (void)element; }

void Mixer::RestoreContent(tinyxml2::XMLElement* element) { (void)element; }
