/*
 * Works straight on the singleton player, which holds the live mutes; the one copy kept here is
 * the set a solo saves. A solo has to come before its restore: with nothing saved yet, SoloRange
 * without solo unmutes every channel.
 */
#include "Views/UIController.h"

#include "Player/Player.h"

#include <algorithm>

void UIController::Init(Project* project, ViewContext* viewContext) {
  project_ = project;
  viewContext_ = viewContext;
}

void UIController::Reset() {
  project_ = nullptr;
  viewContext_ = nullptr;
}

void UIController::UnmuteAll() {
  Player* player = Player::GetInstance();
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    player->SetChannelMute(channel, false);
  }
}

void UIController::ToggleMute(int first, int last) {
  Player* player = Player::GetInstance();
  // The range is clamped, so -2..9 toggles channels 0 to 7, and a first above last toggles none.
  for (int channel = std::max(first, 0); channel <= std::min(last, SONG_CHANNEL_COUNT - 1);
       channel++) {
    player->SetChannelMute(channel, !player->IsChannelMuted(channel));
  }
}

void UIController::SoloRange(int first, int last, bool solo) {
  Player* player = Player::GetInstance();
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    if (solo) {
      savedMutes_[channel] = player->IsChannelMuted(channel);
    }
  }
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    player->SetChannelMute(channel,
                           solo ? channel < first || channel > last : savedMutes_[channel]);
  }
}
