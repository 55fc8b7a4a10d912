// One bus of the mixing graph: song channel i plays on bus i, the pre-listen streamer on
// bus 8, and the ten buses sum on the master bus.
#pragma once

#include "Audio/AudioMixer.h"

class MixBus : public AudioMixer {
public:
  MixBus() : AudioMixer("bus") {}
};
