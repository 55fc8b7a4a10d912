// The groove editor. Main thread: keys under the mixing lock, drawing under the grid's mutex.
#include "Views/GrooveView.h"

#include "Audio/PlayerMixer.h"
#include "Model/Tables/Groove.h"
#include "Player/Player.h"
#include "Views/PlayerDisplay.h"
#include "Views/ViewContext.h"

#include <algorithm>
#include <cstdio>

namespace {

// Shows one groove as a column of steps and edits it in place. Steps yields a pointer into the
// groove store, and both drawing and keys go through it, so an edit needs no writing back. The
// view context's currentGroove picks the groove, cursor_ the step, and markerRow_ remembers where
// the play marker was last drawn. Key handling only changes data and calls SetDirty, while player
// notices redraw just the marker and the channel notes.
constexpr int kMaxTicks = 15;

} // namespace

GrooveView::GrooveView(I_ViewWindow& window, ViewContext* viewContext)
    : View(window, viewContext) {}

unsigned char* GrooveView::Steps() {
  ViewContext* context = GetViewContext();
  // A hand-made number outside the store shows groove 0.
  if (context->currentGroove < 0 || context->currentGroove >= GROOVE_COUNT) {
    context->currentGroove = 0;
  }
  return Groove::GetInstance()->GetGroove(context->currentGroove);
}

void GrooveView::DrawView() {
  ClearScreen();
  unsigned char* steps = Steps();
  char text[16];
  std::snprintf(text, sizeof(text), "Groove: %2.2x",
                static_cast<unsigned>(GetViewContext()->currentGroove));
  SetColor(COLOR_FOREGROUND);
  DrawString(0, 0, text, TextStyle{});

  const int top = GetAnchor().y;
  for (int step = 0; step < GROOVE_STEPS; step++) {
    DrawRowLabel(kLabelColumn, top + step, step);
    if (steps[step] == GROOVE_END) {
      std::snprintf(text, sizeof(text), "--");
    } else {
      std::snprintf(text, sizeof(text), "%2.2X", static_cast<unsigned>(steps[step]));
    }
    SetColor(COLOR_FOREGROUND);
    DrawString(kStepColumn, top + step, text, TextStyle{static_cast<uint8_t>(step == cursor_)});
  }
  // The marker shows where the channel stands also while the player is stopped, when no
  // notices come.
  DrawMarker();
  DrawMap();
  DrawChannelNotes();
}

void GrooveView::OnPlayerUpdate(PlayerEvent, unsigned int) {
  DrawMarker();
  DrawChannelNotes();
}

void GrooveView::DrawMarker() {
  const int top = GetAnchor().y;
  // Erased before the position is read, so no old marker stays behind when the channel has gone on
  // to another groove. markerRow_ then keeps its last row, and erasing that again does no harm.
  ErasePlayMarker(kMarkerColumn, top + markerRow_);
  int groove = 0;
  int position = 0;
  // The channel's groove position is written by the ticks: read between two of them.
  const int channel = std::clamp(GetViewContext()->songCursorChannel, 0, SONG_CHANNEL_COUNT - 1);
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  mixer->Lock();
  Groove::GetInstance()->GetChannelData(channel, &groove, &position);
  mixer->Unlock();
  if (groove == GetViewContext()->currentGroove && position >= 0 && position < GROOVE_STEPS) {
    markerRow_ = position;
    DrawPlayMarker(kMarkerColumn, top + markerRow_, false);
  }
}

void GrooveView::DrawChannelNotes() {
  ChannelNoteInfo channels[SONG_CHANNEL_COUNT];
  PlayerDisplay::ReadChannelNotes(channels);
  DrawNoteDisplay(channels, Player::GetInstance()->IsRunning(),
                  GetViewContext()->songCursorChannel);
}

void GrooveView::StepValue(int direction) {
  unsigned char& value = Steps()[cursor_];
  if (value == GROOVE_END) {
    // An empty step becomes 15 in either direction, as END is a mark and not a number to count
    // from.
    value = kMaxTicks;
    return;
  }
  // Computed as int and held to 1-15 before it is narrowed: 1 down gives 0 and stays 1, 15 up
  // gives 16 and stays 15.
  int next = value + direction;
  next = next < 1 ? 1 : (next > kMaxTicks ? kMaxTicks : next);
  value = static_cast<unsigned char>(next);
}

void GrooveView::ProcessButtonMask(ButtonMask mask, bool pressed) {
  if (!pressed) {
    return;
  }
  ViewContext* context = GetViewContext();
  const bool a = (mask & BUTTON_A) != 0;
  const bool b = (mask & BUTTON_B) != 0;
  const bool r = (mask & BUTTON_R) != 0;
  // Tested before A and B by themselves, since either branch would otherwise take the chord.
  if (a && b) {
    Steps()[cursor_] = GROOVE_END;
    SetDirty();
    return;
  }
  if (a) {
    // Only A with nothing else fills with 1; A with a direction on an empty step leaves it to
    // StepValue, which gives 15.
    if (mask == BUTTON_A) {
      unsigned char& value = Steps()[cursor_];
      if (value == GROOVE_END) {
        value = 1;
      }
    }
    // LEFT, RIGHT, DOWN, UP, in that order.
    if ((mask & BUTTON_LEFT) != 0) {
      // Directions held together each take their step, and the limits apply after each one: from
      // 1, LEFT stays at 1 and RIGHT then gives 2.
      StepValue(-1);
    }
    if ((mask & BUTTON_RIGHT) != 0) {
      StepValue(1);
    }
    if ((mask & BUTTON_DOWN) != 0) {
      StepValue(-1);
    }
    if ((mask & BUTTON_UP) != 0) {
      StepValue(1);
    }
    SetDirty();
    return;
  }
  if (b) {
    int groove = context->currentGroove;
    if ((mask & BUTTON_LEFT) != 0) {
      // The count is added first so that the remainder is never taken of a negative number: groove
      // 0 goes to (0 + 32 - 1) % 32 = 31.
      groove = (groove + GROOVE_COUNT - 1) % GROOVE_COUNT;
    }
    if ((mask & BUTTON_RIGHT) != 0) {
      groove = (groove + 1) % GROOVE_COUNT;
    }
    if ((mask & BUTTON_DOWN) != 0) {
      // With 32 grooves, 16 down and 16 up reach the same one: from 5 both give 21.
      groove = (groove + GROOVE_COUNT - 16) % GROOVE_COUNT;
    }
    if ((mask & BUTTON_UP) != 0) {
      groove = (groove + 16) % GROOVE_COUNT;
    }
    if (groove != context->currentGroove) {
      context->currentGroove = groove;
      SetDirty();
    }
    return;
  }
  if ((mask & BUTTON_START) != 0) {
    // START is tested before R, so R+START arrives here, with r asking for a start from the
    // earlier place.
    Player::GetInstance()->OnStartButton(Player::PM_PHRASE, context->StartPoint(), r);
    return;
  }
  if (r) {
    if ((mask & BUTTON_DOWN) != 0) {
      SwitchView(VIEW_PHRASE);
    }
    return;
  }
  if ((mask & BUTTON_L) != 0) {
    // L held with UP or DOWN must not move the cursor.
    return;
  }
  if ((mask & BUTTON_UP) != 0) {
    // Wraps at both ends: from step 0, (0 + 16 - 1) % 16 = 15.
    cursor_ = (cursor_ + GROOVE_STEPS - 1) % GROOVE_STEPS;
    SetDirty();
  } else if ((mask & BUTTON_DOWN) != 0) {
    cursor_ = (cursor_ + 1) % GROOVE_STEPS;
    SetDirty();
  }
}

void GrooveView::SetCursor(const ViewCursor& cursor) {
  // The value comes from outside the view and indexes the steps, so it is held in range: -1
  // becomes 0 and 20 becomes 15.
  cursor_ = std::min(std::max(cursor.values[0], 0), GROOVE_STEPS - 1);
  SetDirty();
}
