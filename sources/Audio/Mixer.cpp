// The "MIXER" section; main thread.
#include "Audio/Mixer.h"

// Channel 3 gets bus 3, and so on; saving and restoring both leave this table as built.
Mixer::Mixer() : Persistent("MIXER") {
  for (int i = 0; i < SONG_CHANNEL_COUNT; i++) {
    channelBus_[i] = static_cast<unsigned char>(i);
  }
}

void Mixer::SaveContent(tinyxml2::XMLElement* element) { (void)element; }

void Mixer::RestoreContent(tinyxml2::XMLElement* element) { (void)element; }
