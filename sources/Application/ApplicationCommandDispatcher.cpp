// The application-wide commands. Main thread; the queue request runs under the mixing lock.
#include "Application/ApplicationCommandDispatcher.h"

#include "Audio/PlayerMixer.h"
#include "Foundation/FourCC.h"
#include "Model/Project/Project.h"
#include "Player/Player.h"
#include "Views/ViewContext.h"

void ApplicationCommandDispatcher::Execute(uint32_t id, float value) {
  if (value <= 0.5f || project_ == nullptr) {
    return;
  }
  switch (id) {
  case FourCC("TTAP"):
    OnTempoTap();
    break;
  case FourCC("TSQR"):
    OnQueueAll();
    break;
  default:
    break;
  }
}

void ApplicationCommandDispatcher::OnTempoTap() {
  if (project_ != nullptr) {
    project_->OnTempoTap();
  }
}

void ApplicationCommandDispatcher::OnQueueAll() {
  // The mode switch and the queue requests read the song and the player's state, which the
  // ticks change: the whole request is one step under the mixing lock, as window events are.
  // A start of the stopped player takes the lock again inside.
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  Player* player = Player::GetInstance();
  mixer->Lock();
  player->SetSequencerMode(Player::SM_LIVE);
  const int row = context_ != nullptr ? context_->SongRow() : 0;
  player->OnSongStartButton(row, 0, SONG_CHANNEL_COUNT - 1, false, false);
  mixer->Unlock();
}

void ApplicationCommandDispatcher::OnNudgeDown() {
  if (project_ != nullptr) {
    project_->NudgeTempo(-3);
  }
}

void ApplicationCommandDispatcher::OnNudgeUp() {
  if (project_ != nullptr) {
    project_->NudgeTempo(3);
  }
}
