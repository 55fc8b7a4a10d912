// The mixer view. Main thread: keys under the mixing lock, drawing under the grid's mutex.
#include "Views/MixerView.h"

#include "Audio/Mixer.h"
#include "Audio/PlayerMixer.h"
#include "Player/Player.h"
#include "System/System.h"
#include "Views/PlayerDisplay.h"
#include "Views/ViewContext.h"

#include <cstdio>

namespace {

constexpr int kLowBattery = 90;

} // namespace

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
    std::snprintf(text, sizeof(text), "%2.2X", static_cast<unsigned>(mixer->GetBus(channel) & 0xFF));
    const bool current = channel == selected;
    SetColor(current ? COLOR_HICOLOR2 : COLOR_FOREGROUND);
    DrawString(anchor.x + 3 * channel, anchor.y, text, TextStyle{static_cast<uint8_t>(current)});
  }
  DrawMap();
  DrawChannelNotes();
  if (player->IsRunning()) {
    OnPlayerUpdate(PLAYER_TICK, 0);
  }
}

void MixerView::OnPlayerUpdate(PlayerEvent, unsigned int) {
  const int x = kStatusColumn;
  const int top = GetAnchor().y;
  char text[16];
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  SetColor(COLOR_FOREGROUND);
  DrawString(x, top, mixer->Clipped() ? "clip" : "----", TextStyle{});
  std::snprintf(text, sizeof(text), "%3.3d%%", mixer->GetPlayedBufferLevel());
  DrawString(x, top + 1, text, TextStyle{});

  int timeRow = top + 2;
  System* system = System::GetInstance();
  const int battery = system != nullptr ? system->GetBatteryLevel() : -1;
  if (battery >= 0) {
    std::snprintf(text, sizeof(text), "%3.3d", battery);
    if (battery < kLowBattery) {
      blink_ = !blink_;
      SetColor(COLOR_HICOLOR2);
      DrawString(x, top + 2, text, TextStyle{static_cast<uint8_t>(blink_)});
    } else {
      SetColor(COLOR_FOREGROUND);
      DrawString(x, top + 2, text, TextStyle{});
    }
    timeRow++;
  }
  const int seconds = static_cast<int>(Player::GetInstance()->GetPlayTime());
  std::snprintf(text, sizeof(text), "%2.2d:%2.2d", (seconds / 60) % 100, seconds % 60);
  SetColor(COLOR_FOREGROUND);
  DrawString(x, timeRow, text, TextStyle{});
  DrawChannelNotes();
}

void MixerView::DrawChannelNotes() {
  ChannelNoteInfo channels[SONG_CHANNEL_COUNT];
  PlayerDisplay::ReadChannelNotes(channels);
  DrawNoteDisplay(channels, Player::GetInstance()->IsRunning(),
                  GetViewContext()->songCursorChannel);
}

void MixerView::ProcessButtonMask(ButtonMask mask, bool pressed) {
  if (!pressed || (mask & (BUTTON_A | BUTTON_B)) != 0) {
    return;
  }
  ViewContext* context = GetViewContext();
  const bool r = (mask & BUTTON_R) != 0;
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
  if ((mask & BUTTON_L) != 0) {
    return;
  }
  int channel = context->mixerChannel;
  if ((mask & BUTTON_LEFT) != 0 && channel > 0) {
    channel--;
  } else if ((mask & BUTTON_RIGHT) != 0 && channel < SONG_CHANNEL_COUNT - 1) {
    channel++;
  }
  if (channel != context->mixerChannel) {
    context->mixerChannel = channel;
    SetDirty();
  }
}
