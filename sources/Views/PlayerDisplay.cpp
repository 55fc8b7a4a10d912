// What the views show of the player. Main thread.
#include "Views/PlayerDisplay.h"

#include "Audio/PlayerMixer.h"
#include "Player/Player.h"

namespace {

// True when the time falls in the visible part of the period.
bool Visible(int32_t elapsed, int32_t period, int32_t lastVisible) {
  // The last visible millisecond is included: for period 75 and limit 36, an elapsed time of 100
  // leaves 25 and shows, while 120 leaves 45 and hides.
  return elapsed % period <= lastVisible;
}

} // namespace

namespace PlayerDisplay {

// The note comes from the mixer and the instrument from the player's position record, so an entry
// can hold an instrument while hasNote is false.
void ReadChannelNotes(ChannelNoteInfo (&channels)[SONG_CHANNEL_COUNT]) {
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  const PlayPosition& position = Player::GetInstance()->GetPosition();
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    ChannelNoteInfo& info = channels[channel];
    const unsigned char note = mixer->GetLastNote(channel);
    const int instrument = position.triggeredInstrument[channel];
    info.hasNote = note != PlayerMixer::kNoNote;
    info.note = note;
    // A negative instrument is stored as 0, because casting -1 straight to the unsigned byte would
    // give 255.
    info.instrument = static_cast<uint8_t>(instrument < 0 ? 0 : instrument);
    info.muted = mixer->IsChannelMuted(channel);
  }
}

char LiveIndicator(int queueState, bool muted, int32_t elapsed) {
  const char start = muted ? '-' : '>';
  switch (queueState) {
  case Player::QS_START_AT_CHAIN_END:
    return Visible(elapsed, 500, 249) ? start : ' ';
  case Player::QS_START_AT_PHRASE_END:
    return Visible(elapsed, 125, 71) ? start : ' ';
  case Player::QS_START_NEXT_TICK:
    return Visible(elapsed, 75, 36) ? start : ' ';
  case Player::QS_STOP_AT_CHAIN_END:
    return Visible(elapsed, 500, 249) ? '_' : ' ';
  case Player::QS_STOP_AT_PHRASE_END:
    return Visible(elapsed, 125, 71) ? '_' : ' ';
  default:
    return ' ';
  }
}

char LiveIndicator(int channel) {
  Player* player = Player::GetInstance();
  const PlayPosition& position = player->GetPosition();
  // Time is measured to the last recorded tick, not to the present, so the blink moves only with
  // ticks. A start at 1000 and a tick at 1300 give 300: hidden for a chain end, visible for the
  // next tick.
  return LiveIndicator(player->GetQueueState(channel), player->IsChannelMuted(channel),
                       position.lastTickClock - position.startClock);
}

} // namespace PlayerDisplay
