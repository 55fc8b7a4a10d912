// The mute and solo held on R, and the song cursor. Main thread, under the mixing lock.
#include "Views/EditKeys.h"

#include "Model/Song/SongLimits.h"
#include "Views/UIController.h"
#include "Views/ViewContext.h"

#include <algorithm>

namespace EditKeys {

// The range is kept so that Release toggles the same channels back, even if the cursor has moved
// meanwhile.
void HeldMute::BeginMute(int first, int last) {
  first_ = first;
  last_ = last;
  UIController::GetInstance()->ToggleMute(first, last);
}

void HeldMute::BeginSolo(int first, int last) {
  first_ = first;
  last_ = last;
  UIController::GetInstance()->SoloRange(first, last, true);
}

bool HeldMute::Release(int mode, ButtonMask mask) {
  // R went up first: nothing is undone, and the mute or solo stays in force.
  if ((mask & BUTTON_R) == 0) {
    return false;
  }
  if (mode == MODE_MUTE_HELD) {
    UIController::GetInstance()->ToggleMute(first_, last_);
    return true;
  }
  if (mode == MODE_SOLO_HELD) {
    UIController::GetInstance()->SoloRange(first_, last_, false);
    return true;
  }
  return false;
}

namespace {

void ClampSongCursor(ViewContext& context) {
  context.songCursorChannel =
      std::min(std::max(context.songCursorChannel, 0), SONG_CHANNEL_COUNT - 1);
  context.songCursorRow = std::min(std::max(context.songCursorRow, 0), kSongRows - 1);
  context.songScrollOffset = std::min(std::max(context.songScrollOffset, 0), kMaxSongScroll);
}

} // namespace

void MoveSongCursor(ViewContext& context, int channels, int rows) {
  context.songCursorChannel += channels;
  // With the cursor on row 20, a move of 4 gives 24; the offset takes the 3 beyond row 21 and the
  // cursor stays on 21. At offset 0, moving up from row 0 makes the offset -1, which the clamp
  // returns to 0.
  int row = context.songCursorRow + rows;
  if (row < 0) {
    context.songScrollOffset += row;
    row = 0;
  } else if (row > kSongRows - 1) {
    context.songScrollOffset += row - (kSongRows - 1);
    row = kSongRows - 1;
  }
  context.songCursorRow = row;
  ClampSongCursor(context);
}

void ScrollSong(ViewContext& context, int rows) {
  // The cursor keeps its screen row, so the song row under it changes with the offset.
  context.songScrollOffset += rows;
  ClampSongCursor(context);
}

} // namespace EditKeys
