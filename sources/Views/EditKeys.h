// The key grammar the song, chain and phrase views share: tests on the set of held buttons,
// the order in which several held directions apply, the modes of the three views, the mute
// and solo held on R (a release that leaves R held takes them back), the rectangle of a
// selection, and the moves of the song cursor. Main thread, under the mixing lock (button
// handling).
#pragma once

#include "UI/ViewTypes.h"

struct ViewContext;

namespace EditKeys {

// The modes of the editing views (View::GetMode).
enum Mode {
  MODE_NORMAL = 0,
  MODE_A_PENDING = 1,     // A alone was pressed; A alone again allocates
  MODE_CLONE_PENDING = 2, // B+L was pressed; L+A clones, anything else starts a selection
  MODE_SELECTION = 3,
  MODE_MUTE_HELD = 4, // B+R toggled a mute
  MODE_SOLO_HELD = 5, // A+R soloed
};

// Every bit of bits is held.
constexpr bool Has(ButtonMask mask, ButtonMask bits) {
  return (mask & bits) == bits;
}
// The held buttons are exactly these.
constexpr bool Only(ButtonMask mask, ButtonMask bits) {
  return mask == bits;
}
constexpr ButtonMask Directions(ButtonMask mask) {
  return static_cast<ButtonMask>(mask & kDirectionButtons);
}

// Several held directions apply in this order.
constexpr ButtonMask kDirectionOrder[4] = {BUTTON_DOWN, BUTTON_UP, BUTTON_LEFT, BUTTON_RIGHT};

// Columns and rows a plain direction moves the cursor by.
inline void DirectionStep(ButtonMask direction, int& columns, int& rows) {
  columns = direction == BUTTON_LEFT ? -1 : direction == BUTTON_RIGHT ? 1 : 0;
  rows = direction == BUTTON_UP ? -1 : direction == BUTTON_DOWN ? 1 : 0;
}

// The change a direction makes to a value: -1 and +1 for LEFT and RIGHT, +big and -big for
// UP and DOWN.
constexpr int DirectionDelta(ButtonMask direction, int big) {
  return direction == BUTTON_LEFT    ? -1
         : direction == BUTTON_RIGHT ? 1
         : direction == BUTTON_UP    ? big
                                     : -big;
}

// Calls act(direction) for each held direction, in kDirectionOrder.
template <typename Act> void ForEachDirection(ButtonMask mask, Act&& act) {
  for (ButtonMask direction : kDirectionOrder) {
    if ((mask & direction) != 0) {
      act(direction);
    }
  }
}

// Calls move(columns, rows) with the step of each held direction, in kDirectionOrder.
template <typename Move> void ForEachStep(ButtonMask mask, Move&& move) {
  ForEachDirection(mask, [&move](ButtonMask direction) {
    int columns = 0;
    int rows = 0;
    DirectionStep(direction, columns, rows);
    move(columns, rows);
  });
}

// A rectangle of cells, its corners included.
struct Rect {
  int left, top, right, bottom;

  bool Contains(int column, int row) const {
    return column >= left && column <= right && row >= top && row <= bottom;
  }
};

// The rectangle with these two opposite corners.
constexpr Rect Span(int column1, int row1, int column2, int row2) {
  return Rect{column1 < column2 ? column1 : column2, row1 < row2 ? row1 : row2,
              column1 > column2 ? column1 : column2, row1 > row2 ? row1 : row2};
}

// A selection over a grid of cells: its fixed corner, and where the cursor stood when it
// began (where copy and cut put the cursor back).
struct GridSelection {
  bool active = false;
  int anchorColumn = 0;
  int anchorRow = 0;
  int savedColumn = 0;
  int savedRow = 0;

  void Start(int column, int row) {
    active = true;
    anchorColumn = savedColumn = column;
    anchorRow = savedRow = row;
  }
  // The selected cells with the cursor at (column, row); without a selection, the cursor's
  // cell.
  Rect Cells(int column, int row) const {
    return active ? Span(column, row, anchorColumn, anchorRow) : Rect{column, row, column, row};
  }
};

// The mute (B+R) or solo (A+R) held on R over a range of channels: begun on the press, taken
// back by a release that leaves R held, kept when R is released first.
class HeldMute {
public:
  // Toggles the mute of first..last.
  void BeginMute(int first, int last);
  // Solos first..last (the other channels muted, the eight mutes remembered).
  void BeginSolo(int first, int last);
  // A release in mode 4 or 5: with R still held, takes the action back and answers true
  // (the view returns to normal mode and redraws).
  bool Release(int mode, ButtonMask mask);

private:
  int first_ = 0;
  int last_ = 0;
};

// Screen rows of the song grid, and the largest scroll offset: the last shown row is song
// row 255.
constexpr int kSongRows = 22;
constexpr int kMaxSongScroll = 256 - kSongRows;

// The song cursor moves by channels (clamped to 0-7) and rows; past the first or the last
// screen row the scroll offset takes the overshoot, clamped to 0-234.
void MoveSongCursor(ViewContext& context, int channels, int rows);
// The scroll offset moves by rows; channel, row and offset are then clamped.
void ScrollSong(ViewContext& context, int rows);

} // namespace EditKeys
