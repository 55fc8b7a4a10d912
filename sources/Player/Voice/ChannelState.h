// What a song channel keeps between notes, whichever instrument plays on it: the last note,
// the feedback delay line and the filter. One set per channel for the whole program, owned by
// the sample engine. Render thread and the player's tick, under the mixing lock.
#pragma once

#include "Player/Voice/ChannelFilter.h"

#include <cstdint>

struct ChannelState {
  static constexpr int kFeedbackFrames = 3500;

  int32_t lastNote = -1; // note of the channel's voice at its last render, -1 before any
  ChannelFilter filter;
  int32_t feedback[kFeedbackFrames * 2] = {}; // ring of stereo frames (left, right), path units
};
