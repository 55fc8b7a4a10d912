// What the player is playing, for the views to show: the record belongs to the player, which
// is its only writer (on the render thread inside the mixing lock, and in Start and Stop on
// the main thread under the same lock). Views read it on the main thread while they draw.
// Every field is an atomic word or byte written whole, so a view may draw a position one
// tick old but never a torn one. The fields keep their last values while the player is
// stopped; views show play markers only for channels the player reports as playing.
#pragma once

#include "Model/Song/SongLimits.h"

#include <atomic>
#include <cstdint>

struct PlayPosition {
  // The mode the player was last started in (Player::PlayMode).
  std::atomic<int> playMode{0};
  // Per channel: the song row (absolute), the chain (EMPTY_VALUE when none) and its row
  // (0-15), the phrase (EMPTY_VALUE when none) and its step (0-15).
  std::atomic<int> songPlayRow[SONG_CHANNEL_COUNT] = {};
  std::atomic<unsigned char> chainPlayed[SONG_CHANNEL_COUNT] = {};
  std::atomic<int> chainPlayRow[SONG_CHANNEL_COUNT] = {};
  std::atomic<unsigned char> phrasePlayed[SONG_CHANNEL_COUNT] = {};
  std::atomic<int> phrasePlayStep[SONG_CHANNEL_COUNT] = {};
  // Per channel: the instrument byte of the step whose note last started (0xFF for a note
  // without an instrument), -1 before any note since the program started.
  std::atomic<int> triggeredInstrument[SONG_CHANNEL_COUNT];
  // Milliseconds on the timer clock (TimerService::Clock) when playback last started and
  // when the last tick ran: the song view blinks its live queue markers on the difference.
  std::atomic<int32_t> startClock{0};
  std::atomic<int32_t> lastTickClock{0};

  PlayPosition() {
    for (std::atomic<int>& instrument : triggeredInstrument) {
      instrument = -1;
    }
  }
  PlayPosition(const PlayPosition&) = delete;
  PlayPosition& operator=(const PlayPosition&) = delete;
};
