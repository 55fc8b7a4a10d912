// The dispatcher of the editing views. Main thread, under the mixing lock.
#include "Views/EditingView.h"

#include "Player/Player.h"
#include "Views/UIController.h"
#include "Views/ViewContext.h"

using namespace EditKeys;

// Routes a button press by the view's current mode to the derived view's allocate, clone,
// selection or normal keys, and a release to the held mute. A pending mode is left before its
// second press is judged, so it lasts for one press only. ProcessPlayKeys and HoldMute are helpers
// for the derived views; HoldMute sets the mode that a later release hands to heldMute_.
void EditingView::ProcessButtonMask(ButtonMask mask, bool pressed) {
  if (!pressed) {
    if (heldMute_.Release(GetMode(), mask)) {
      SetMode(MODE_NORMAL);
      SetDirty();
    }
    return;
  }
  switch (GetMode()) {
  case MODE_A_PENDING:
    SetMode(MODE_NORMAL);
    if (Only(mask, BUTTON_A)) {
      Allocate();
      SetDirty();
      return;
    }
    break;
  case MODE_CLONE_PENDING:
    SetMode(MODE_NORMAL);
    if (Has(mask, BUTTON_L | BUTTON_A)) {
      Clone();
      // L and A are taken out so that the clone's own chord is not acted on again: B+L+A goes on
      // as B alone.
      ProcessNormal(static_cast<ButtonMask>(mask & ~(BUTTON_L | BUTTON_A)));
    } else {
      StartSelection();
      SetMode(MODE_SELECTION);
      ProcessSelection(mask);
    }
    SetDirty();
    return;
  case MODE_SELECTION:
    if (!HasSelection()) {
      StartSelection();
    }
    ProcessSelection(mask);
    SetDirty();
    return;
  default:
    SetMode(MODE_NORMAL);
    break;
  }
  ProcessNormal(mask);
  SetDirty();
}

bool EditingView::ProcessPlayKeys(ButtonMask mask, int playMode) {
  const bool again = Has(mask, BUTTON_R | BUTTON_START);
  // Tested before R+L, so R+L+START starts the player and unmutes nothing.
  if (Only(mask, BUTTON_START) || again) {
    Player::GetInstance()->OnStartButton(playMode, GetViewContext()->StartPoint(), again);
    return true;
  }
  if (Has(mask, BUTTON_R | BUTTON_L)) {
    UIController::GetInstance()->UnmuteAll();
    return true;
  }
  return false;
}

void EditingView::HoldMute(bool solo, int first, int last) {
  if (solo) {
    heldMute_.BeginSolo(first, last);
    SetMode(MODE_SOLO_HELD);
  } else {
    heldMute_.BeginMute(first, last);
    SetMode(MODE_MUTE_HELD);
  }
}

void EditingView::HoldMute(bool solo) {
  const int channel = GetViewContext()->songCursorChannel;
  HoldMute(solo, channel, channel);
}
