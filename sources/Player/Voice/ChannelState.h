// What a song channel keeps between notes, whichever instrument plays on it: the last note,
// the feedback delay line and the filter. One set per channel for the whole program, owned by
// the sample engine. Render thread and the player's tick, under the mixing lock.
#pragma once

#include "Player/Voice/ChannelFilter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

struct ChannelState {
  static constexpr int kFeedbackFrames = 3500;

  int32_t lastNote = -1; // note of the channel's voice at its last render, -1 before any
  ChannelFilter filter;
  // Ring of stereo frames, path units, stored as two planes: frame w's left value at
  // feedback[w], its right value at feedback[kFeedbackFrames + w]. So a run writes four frames
  // of one side with one vector store, without interleaving.
  int32_t feedback[kFeedbackFrames * 2] = {};
  // Frames of the line written since it was last cleared. A note start clears the line and its
  // voice writes it from frame 0 on, so frames from here to the end still count as zero; they
  // are zeroed for real only once the line is about to be read.
  int32_t feedbackFilled = kFeedbackFrames;

  // Back to the state at program start.
  void Reset() {
    lastNote = -1;
    filter = ChannelFilter();
    std::memset(feedback, 0, sizeof(feedback));
    feedbackFilled = kFeedbackFrames;
  }
  void ClearFeedback() { feedbackFilled = 0; }
  void FeedbackWritten(int frames) {
    feedbackFilled = std::min(kFeedbackFrames, feedbackFilled + std::max(frames, 0));
  }
  void MakeFeedbackReadable() {
    if (feedbackFilled < kFeedbackFrames) {
      const size_t unwritten = sizeof(int32_t) * (kFeedbackFrames - feedbackFilled);
      std::memset(feedback + feedbackFilled, 0, unwritten);
      std::memset(feedback + kFeedbackFrames + feedbackFilled, 0, unwritten);
      feedbackFilled = kFeedbackFrames;
    }
  }
};
