// What an audio output and its device driver tell their observers: a tick is to be rendered
// (render thread), or the device consumed a block (the device's thread). The mixing service
// renders on the first; the MIDI service releases its queued messages on the second.
#pragma once

#include "Foundation/T_Subject.h"

enum class AudioEvent { kBlockPlayed = 0, kRenderTick = 1 };

using AudioEventObserver = T_Observer<AudioEvent>;
using AudioEventSubject = T_Subject<AudioEvent>;
