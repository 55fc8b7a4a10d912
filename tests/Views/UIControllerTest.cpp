// Mute and solo of the song channels through the player.
#include "Player/Player.h"
#include "Views/UIController.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The eight mutes as a text, "M" muted and "-" audible, channel 0 first.
std::string Mutes() {
  std::string text;
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    text += Player::GetInstance()->IsChannelMuted(channel) ? 'M' : '-';
  }
  return text;
}

} // namespace

TEST(UIControllerTest, MuteToggleAndSoloRestoreTheMutesTheyFound) {
  UIController* controller = UIController::GetInstance();
  controller->UnmuteAll();
  EXPECT_EQ(Mutes(), "--------");
  controller->ToggleMute(2, 4);
  EXPECT_EQ(Mutes(), "--MMM---");
  controller->ToggleMute(4, 5);
  EXPECT_EQ(Mutes(), "--MM-M--");
  // A solo of channels 3-4 mutes the rest and unmutes those two.
  controller->SoloRange(3, 4, true);
  EXPECT_EQ(Mutes(), "MMM--MMM");
  // Ending it gives every channel its mute from before the solo.
  controller->SoloRange(3, 4, false);
  EXPECT_EQ(Mutes(), "--MM-M--");
  // A range past the channels touches only the channels there are.
  controller->ToggleMute(6, 12);
  EXPECT_EQ(Mutes(), "--MM-MMM");
  controller->UnmuteAll();
  EXPECT_EQ(Mutes(), "--------");
}
