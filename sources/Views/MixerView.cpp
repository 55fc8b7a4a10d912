// The mixer view. Main thread: keys under the mixing lock, drawing under the grid's mutex.
#include "Views/MixerView.h"

#include "Audio/Mixer.h"
#include "Audio/PlayerMixer.h"
#include "Player/Player.h"
#include "Views/PlayerDisplay.h"
#include "Views/ViewContext.h"

#include <cstdio>

MixerView::MixerView(I_ViewWindow& window, ViewContext* viewContext)
    : View(window, viewContext) {}

void MixerView::DrawView() {
  ClearScreen();
  Player* player = Player::GetInstance();
  SetColor(COLOR_FOREGROUND);
  DrawString(0, 0, player->GetSequencerMode() == Player::SM_LIVE ? "Live" : "Song", TextStyle{});

  const ScreenPoint anchor = GetAnchor();
  const int selected = GetViewContext()->mixerChannel;
  Mixer* mixer = Mixer::GetInstance();
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    char text[8];
    // The mask keeps the text to two hex digits (bus 10 shows as "0A"), so cells three columns
    // apart keep a blank between them.
    std::snprintf(text, sizeof(text), "%2.2X", static_cast<unsigned>(mixer->GetBus(channel) & 0xFF));
    const bool current = channel == selected;
    SetColor(current ? COLOR_HICOLOR2 : COLOR_FOREGROUND);
    DrawString(anchor.x + 3 * channel, anchor.y, text, TextStyle{static_cast<uint8_t>(current)});
  }
  DrawMap();
  DrawChannelNotes();
  // ClearScreen wiped the status column too. With the player running it is drawn again at once;
  // with the player stopped DrawView leaves it blank.
  if (player->IsRunning()) {
    OnPlayerUpdate(PLAYER_TICK, 0);
  }
}

void MixerView::OnPlayerUpdate(PlayerEvent, unsigned int) {
  // The level is read at each notice, and the time stays after a stop.
  status_.Draw(*this, PlayerMixer::GetInstance()->GetPlayedBufferLevel(), true);
  DrawChannelNotes();
}

void MixerView::DrawChannelNotes() {
  ChannelNoteInfo channels[SONG_CHANNEL_COUNT];
  PlayerDisplay::ReadChannelNotes(channels);
  // The notes follow the song cursor's channel, not the mixer channel that LEFT and RIGHT move
  // here.
  DrawNoteDisplay(channels, Player::GetInstance()->IsRunning(),
                  GetViewContext()->songCursorChannel);
}

void MixerView::ProcessButtonMask(ButtonMask mask, bool pressed) {
  // A held A or B makes the whole press void, START and R included.
  if (!pressed || (mask & (BUTTON_A | BUTTON_B)) != 0) {
    return;
  }
  ViewContext* context = GetViewContext();
  const bool r = (mask & BUTTON_R) != 0;
  // START is tested before R, so that R+START still reaches the player, with R passed on as a
  // flag.
  if ((mask & BUTTON_START) != 0) {
    Player::GetInstance()->OnStartButton(Player::PM_SONG, context->StartPoint(), r);
    return;
  }
  if (r) {
    if ((mask & BUTTON_UP) != 0) {
      SwitchView(VIEW_SONG);
    }
    return;
  }
  // With L held the arrows must not move the channel.
  if ((mask & BUTTON_L) != 0) {
    return;
  }
  int channel = context->mixerChannel;
  if ((mask & BUTTON_LEFT) != 0 && channel > 0) {
    channel--;
  } else if ((mask & BUTTON_RIGHT) != 0 && channel < SONG_CHANNEL_COUNT - 1) {
    channel++;
  }
  // The channel stops at both ends instead of wrapping, so LEFT on channel 0 changes nothing and
  // asks for no redraw.
  if (channel != context->mixerChannel) {
    context->mixerChannel = channel;
    SetDirty();
  }
}
