// What the views show of the player: the blinking live queue markers, and the note display's
// channels read from a real player.
#include "Views/PlayerDisplay.h"

#include "Audio/PlayerMixer.h"
#include "Player/Player.h"

#include <gtest/gtest.h>

// The elapsed time is passed in, so the blink is checked without a clock or a running player.
// Paired rows sit on either side of the moment a marker disappears: 249 and 250 ms for the chain
// end, 71 and 72 for the phrase end, 36 and 37 for the next tick. Rows at 500, 125 and 75 ms show
// it visible again. Mute changes a start marker to a dash but leaves the blink alone.
TEST(PlayerDisplay, LiveMarkersBlinkOnTheTimeSincePlaybackStarted) {
  struct Case {
    int state;
    bool muted;
    int32_t elapsed;
    char marker;
  } cases[] = {
      {Player::QS_NONE, false, 0, ' '},
      {Player::QS_START_AT_CHAIN_END, false, 0, '>'},
      {Player::QS_START_AT_CHAIN_END, true, 0, '-'},
      {Player::QS_START_AT_CHAIN_END, false, 249, '>'},
      {Player::QS_START_AT_CHAIN_END, false, 250, ' '},
      {Player::QS_START_AT_CHAIN_END, false, 499, ' '},
      {Player::QS_START_AT_CHAIN_END, false, 500, '>'},
      {Player::QS_START_AT_PHRASE_END, false, 71, '>'},
      {Player::QS_START_AT_PHRASE_END, false, 72, ' '},
      {Player::QS_START_AT_PHRASE_END, true, 125, '-'},
      {Player::QS_START_NEXT_TICK, false, 36, '>'},
      {Player::QS_START_NEXT_TICK, false, 37, ' '},
      {Player::QS_START_NEXT_TICK, false, 75, '>'},
      {Player::QS_STOP_AT_CHAIN_END, false, 249, '_'},
      {Player::QS_STOP_AT_CHAIN_END, true, 250, ' '},
      {Player::QS_STOP_AT_CHAIN_END, true, 0, '_'}, // a stop marker ignores the mute
      {Player::QS_STOP_AT_PHRASE_END, false, 71, '_'},
      {Player::QS_STOP_AT_PHRASE_END, false, 72, ' '},
  };
  for (const Case& c : cases) {
    // The state, mute and time are printed on failure because many rows expect the same character.
    EXPECT_EQ(PlayerDisplay::LiveIndicator(c.state, c.muted, c.elapsed), c.marker)
        << "state " << c.state << " muted " << c.muted << " at " << c.elapsed << " ms";
  }
}
