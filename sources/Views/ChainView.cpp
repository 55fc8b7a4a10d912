// The chain view. Main thread: buttons under the mixing lock, drawing under the grid's mutex.
#include "Views/ChainView.h"

#include "Model/Song/Song.h"
#include "Player/Player.h"
#include "UI/ViewLayout.h"
#include "Views/PlayerDisplay.h"
#include "Views/ViewContext.h"

#include <algorithm>
#include <cstdio>

using namespace EditKeys;

namespace {

constexpr int kLabelColumn = 7;
constexpr int kMarkerColumn = 9;
constexpr int kPhraseColumn = 10;
constexpr int kTransposeColumn = 13;
constexpr int kLastRow = STEPS_PER_BLOCK - 1;
// Upper clamp for ChangeCell in the phrase column: a phrase at 0xF8 raised by 16 would be 0x108
// and stops at 0xFE instead.
constexpr unsigned char kLastPhrase = 0xFE;

int ScreenRow(int row) {
  return ViewLayout::kAnchorRow + row;
}

} // namespace

// viewContext and its song are dereferenced here, so both must exist before the view is built. The
// clip arrays have no initializers in the class, hence the fills.
ChainView::ChainView(I_ViewWindow& window, ViewContext* viewContext)
    : EditingView(window, viewContext), song_(*viewContext->song) {
  std::fill(std::begin(clipPhrases_), std::end(clipPhrases_), EMPTY_VALUE);
  std::fill(std::begin(clipTransposes_), std::end(clipTransposes_), 0);
}

// Chain, row and column are read from the shared context on each call, so writing the context is
// what moves this view. A value needed from before a move has to be saved first.
int ChainView::Chain() const {
  return GetViewContext()->currentChain;
}

int ChainView::Row() const {
  return GetViewContext()->chainCursorRow;
}

int ChainView::Column() const {
  return GetViewContext()->chainCursorColumn;
}

unsigned char ChainView::Phrase(int row) const {
  return song_.chain->GetPhrase(Chain(), row);
}

void ChainView::SetPhrase(int row, unsigned char phrase) {
  song_.chain->SetPhrase(Chain(), row, phrase);
}

void ChainView::OnFocus() {
  // Unlike EndSelection, this leaves the cursor where it stands.
  selection_.active = false;
}

// --- keys --------------------------------------------------------------------------------

bool ChainView::ProcessCommon(ButtonMask mask) {
  if (ProcessPlayKeys(mask, Player::PM_CHAIN)) {
    return true;
  }
  // From here on every mask that holds R counts as handled, bound or not, so R with UP or DOWN
  // never falls through to the cursor moves of the callers.
  if ((mask & BUTTON_R) == 0) {
    return false;
  }
  if (Has(mask, BUTTON_R | BUTTON_LEFT)) {
    SwitchView(VIEW_SONG);
  } else if (Has(mask, BUTTON_R | BUTTON_RIGHT)) {
    const unsigned char phrase = Phrase(Row());
    // An empty row has no phrase to show, so the view stays. Otherwise the context gets the phrase
    // before the switch is requested.
    if (phrase != EMPTY_VALUE) {
      GetViewContext()->currentPhrase = phrase;
      SwitchView(VIEW_PHRASE);
    }
  }
  return true;
}

void ChainView::ProcessNormal(ButtonMask mask) {
  if (mask == 0) {
    return;
  }
  // A full release returns above, so a pending phrase waits until the next press without A. It is
  // settled before that press can move to another chain, because SettlePending reads the row from
  // the current one.
  if (pending_ && (mask & BUTTON_A) == 0) {
    SettlePending();
  }
  // Tested before the A and B branches, which would otherwise take this mask. StartSelection makes
  // a selection of just the cursor's cell and also saves the cursor; without it EndSelection would
  // put the cursor back to where an older selection began.
  if (Has(mask, BUTTON_B | BUTTON_A)) {
    StartSelection();
    Cut(Selection());
    EndSelection();
    return;
  }
  if ((mask & BUTTON_A) != 0) {
    // L and R are tested before the directions, so A+L with a direction held pastes and changes no
    // value.
    if (Has(mask, BUTTON_A | BUTTON_L)) {
      Paste();
    } else if (Has(mask, BUTTON_A | BUTTON_R)) {
      HoldMute(true);
    } else if (Directions(mask) != 0) {
      // UP and DOWN step a phrase by 16, its high hex digit (0x05 becomes 0x15), and a
      // transposition by 12.
      ForEachDirection(mask, [this](ButtonMask direction) {
        ChangeCell(Column(), Row(), direction, Column() == 0 ? 16 : 12);
      });
    } else if (Only(mask, BUTTON_A)) {
      // TakeOrPut works on the row's phrase whichever column the cursor is in, but only the phrase
      // column arms the second press of A that allocates.
      TakeOrPut();
      if (Column() == 0) {
        SetMode(MODE_A_PENDING);
      }
    }
    return;
  }
  if ((mask & BUTTON_B) != 0) {
    if (Has(mask, BUTTON_B | BUTTON_L)) {
      SetMode(MODE_CLONE_PENDING);
    } else if (Has(mask, BUTTON_B | BUTTON_R)) {
      HoldMute(false);
    } else if ((mask & (BUTTON_UP | BUTTON_DOWN)) != 0) {
      // The vertical test comes first, so B with UP and LEFT moves in the song column only.
      MoveSongRow((mask & BUTTON_UP) != 0 ? -1 : 1);
    } else if ((mask & (BUTTON_LEFT | BUTTON_RIGHT)) != 0) {
      MoveChannel((mask & BUTTON_LEFT) != 0 ? -1 : 1);
    }
    return;
  }
  // ProcessCommon has to see the mask first. The second test then drops whatever holds more than
  // directions, such as L+DOWN, so only plain directions move the cursor.
  if (ProcessCommon(mask) || (mask & ~kDirectionButtons) != 0) {
    return;
  }
  ForEachStep(mask, [this](int columns, int rows) { MoveCursor(columns, rows); });
}

void ChainView::ProcessSelection(ButtonMask mask) {
  // Taken once on entry, because EndSelection moves the cursor back and the rectangle could no
  // longer be computed from it.
  const EditKeys::Rect rect = Selection();
  if (Has(mask, BUTTON_B | BUTTON_L)) {
    WidenSelection();
  } else if (Has(mask, BUTTON_B | BUTTON_R)) {
    EndSelection();
    HoldMute(false);
  } else if (Only(mask, BUTTON_B)) {
    Copy(rect);
    EndSelection();
    SetMode(MODE_NORMAL);
  } else if (Has(mask, BUTTON_A | BUTTON_L)) {
    Cut(rect);
    EndSelection();
    SetMode(MODE_NORMAL);
  } else if (Has(mask, BUTTON_A | BUTTON_R)) {
    EndSelection();
    HoldMute(true);
  } else if ((mask & BUTTON_A) != 0) {
    // Every selected cell by the delta of the cursor's column, left to right, top to bottom.
    const int verticalStep = Column() == 0 ? 16 : 12;
    ForEachDirection(mask, [this, &rect, verticalStep](ButtonMask direction) {
      for (int column = rect.left; column <= rect.right; column++) {
        for (int row = rect.top; row <= rect.bottom; row++) {
          ChangeCell(column, row, direction, verticalStep);
        }
      }
    });
  } else if (!ProcessCommon(mask) && (mask & ~kDirectionButtons) == 0) {
    // The cursor is the free corner of the selection, so moving it grows or shrinks the rectangle
    // against the fixed anchor.
    ForEachStep(mask, [this](int columns, int rows) { MoveCursor(columns, rows); });
  }
}

// --- editing -------------------------------------------------------------------------------

void ChainView::SettlePending() {
  const unsigned char phrase = Phrase(pendingRow_);
  if (phrase != EMPTY_VALUE) {
    song_.phrase->SetUsed(phrase);
  }
  pending_ = false;
}

// On an empty row the last phrase is written and marked used; on a filled row its number is
// remembered for the next put, and the row stays as it is.
void ChainView::TakeOrPut() {
  const unsigned char phrase = Phrase(Row());
  if (phrase == EMPTY_VALUE) {
    SetPhrase(Row(), lastPhrase_);
    song_.phrase->SetUsed(lastPhrase_);
  } else {
    lastPhrase_ = phrase;
  }
}

void ChainView::Allocate() {
  const unsigned short phrase = song_.phrase->GetNext();
  // Compared while still an unsigned short, before the narrowing below. With no phrase left, the
  // row and the remembered phrase stay unchanged.
  if (phrase == NO_MORE_PHRASE) {
    return;
  }
  SetPhrase(Row(), static_cast<unsigned char>(phrase));
  lastPhrase_ = static_cast<unsigned char>(phrase);
}

void ChainView::Clone() {
  const unsigned char source = Phrase(Row());
  // Checked before GetNext, so an empty row does not ask for a new phrase number.
  if (source == EMPTY_VALUE) {
    return;
  }
  const unsigned short copy = song_.phrase->GetNext();
  if (copy == NO_MORE_PHRASE) {
    return;
  }
  song_.phrase->Copy(source, copy);
  SetPhrase(Row(), static_cast<unsigned char>(copy));
  lastPhrase_ = static_cast<unsigned char>(copy);
}

void ChainView::ChangeCell(int column, int row, ButtonMask direction, int verticalStep) {
  const int delta = DirectionDelta(direction, verticalStep);
  if (column == 0) {
    const unsigned char phrase = Phrase(row);
    // An empty cell counts as 0, so the first step fills it: LEFT gives 00, RIGHT gives 01, UP
    // gives 10 in hex. Phrases stop at both ends and do not wrap.
    const int value = std::min(std::max((phrase == EMPTY_VALUE ? 0 : phrase) + delta, 0),
                               static_cast<int>(kLastPhrase));
    SetPhrase(row, static_cast<unsigned char>(value));
    lastPhrase_ = static_cast<unsigned char>(value);
    pending_ = true;
    pendingRow_ = row;
    return;
  }
  // Transpositions wrap within one byte: 0x00 with LEFT becomes 0xFF, and 0xFA with UP becomes
  // 0x06.
  const int value = (song_.chain->GetTranspose(Chain(), row) + delta) & 0xFF;
  song_.chain->SetTranspose(Chain(), row, static_cast<unsigned char>(value));
}

void ChainView::MoveCursor(int columns, int rows) {
  ViewContext& context = *GetViewContext();
  context.chainCursorColumn = std::min(std::max(context.chainCursorColumn + columns, 0), 1);
  context.chainCursorRow = std::min(std::max(context.chainCursorRow + rows, 0), kLastRow);
}

void ChainView::MoveSongRow(int rows) {
  ViewContext& context = *GetViewContext();
  const int row = context.songCursorRow;
  const int offset = context.songScrollOffset;
  // Moves first and looks afterwards, since a step past the screen edge changes the scroll offset
  // instead of the row. If the new cell holds no chain, both saved values are put back and the
  // step has no effect.
  MoveSongCursor(context, 0, rows);
  const unsigned char chain = song_.GetCell(context.SongRow(), context.songCursorChannel);
  if (chain != EMPTY_VALUE) {
    context.currentChain = chain;
  } else {
    context.songCursorRow = row;
    context.songScrollOffset = offset;
  }
}

void ChainView::MoveChannel(int channels) {
  ViewContext& context = *GetViewContext();
  const int channel =
      std::min(std::max(context.songCursorChannel + channels, 0), SONG_CHANNEL_COUNT - 1);
  // The target is examined before anything is written, so an empty neighbour needs no restoring.
  // One empty cell blocks the move; it does not search further along the row.
  const unsigned char chain = song_.GetCell(context.SongRow(), channel);
  if (chain != EMPTY_VALUE) {
    context.songCursorChannel = channel;
    context.currentChain = chain;
  }
}

// --- selection and clipboard -----------------------------------------------------------------

void ChainView::StartSelection() {
  selection_.Start(Column(), Row());
}

void ChainView::EndSelection() {
  selection_.active = false;
  ViewContext& context = *GetViewContext();
  context.chainCursorColumn = selection_.savedColumn;
  context.chainCursorRow = selection_.savedRow;
}

EditKeys::Rect ChainView::Selection() const {
  return selection_.Cells(Column(), Row());
}

// Widens in two stages: one column becomes both, then all 16 rows. The saved cursor is untouched,
// so a copy or cut still returns to where the selection began.
void ChainView::WidenSelection() {
  ViewContext& context = *GetViewContext();
  const EditKeys::Rect rect = Selection();
  if (rect.left == rect.right) {
    context.chainCursorColumn = 1;
    selection_.anchorColumn = 0;
    return;
  }
  // Cursor and anchor keep their sides: with the anchor on row 5 and the cursor on row 9, the
  // anchor goes to 0 and the cursor to 15.
  const bool cursorAbove = Row() < selection_.anchorRow;
  context.chainCursorRow = cursorAbove ? 0 : kLastRow;
  selection_.anchorRow = cursorAbove ? kLastRow : 0;
}

void ChainView::Copy(const EditKeys::Rect& rect) {
  clipLeft_ = rect.left;
  clipWidth_ = rect.right - rect.left + 1;
  clipHeight_ = rect.bottom - rect.top + 1;
  // Both columns are stored whatever the rectangle covers; clipLeft_ and clipWidth_ decide which
  // of them Paste writes.
  for (int j = 0; j < clipHeight_; j++) {
    clipPhrases_[j] = Phrase(rect.top + j);
    clipTransposes_[j] = song_.chain->GetTranspose(Chain(), rect.top + j);
  }
}

void ChainView::Cut(const EditKeys::Rect& rect) {
  // Must run before the loop, which clears the cells it reads.
  Copy(rect);
  for (int row = rect.top; row <= rect.bottom; row++) {
    if (rect.left == 0) {
      SetPhrase(row, EMPTY_VALUE);
    }
    if (rect.right == 1) {
      song_.chain->SetTranspose(Chain(), row, 0);
    }
  }
}

void ChainView::Paste() {
  if (clipWidth_ == 0) {
    return;
  }
  // Rows past the end of the chain are dropped: 8 copied rows pasted at row 12 fill rows 12 to 15.
  // The columns are those copied from, not the cursor's.
  const int height = std::min(clipHeight_, STEPS_PER_BLOCK - Row());
  for (int column = clipLeft_; column < clipLeft_ + clipWidth_; column++) {
    for (int j = 0; j < height; j++) {
      if (column == 0) {
        SetPhrase(Row() + j, clipPhrases_[j]);
      } else {
        song_.chain->SetTranspose(Chain(), Row() + j, clipTransposes_[j]);
      }
    }
  }
  // Comes last because the loops read Row(). It lands below the pasted block, ready for another
  // paste, or on row 15 when the block reaches the end.
  MoveCursor(0, height);
}

// --- drawing -------------------------------------------------------------------------------

void ChainView::DrawCell(int column, int row) {
  char text[4];
  if (column == 0) {
    const unsigned char phrase = Phrase(row);
    std::snprintf(text, sizeof(text), phrase == EMPTY_VALUE ? "--" : "%2.2X",
                  static_cast<unsigned>(phrase));
  } else {
    std::snprintf(text, sizeof(text), "%2.2X",
                  static_cast<unsigned>(song_.chain->GetTranspose(Chain(), row)));
  }
  // Without a selection the rectangle is the cursor's cell, so this one test draws the cursor as
  // well.
  const bool highlighted = Selection().Contains(column, row);
  SetColor(highlighted ? COLOR_HICOLOR2 : COLOR_FOREGROUND);
  DrawString(column == 0 ? kPhraseColumn : kTransposeColumn, ScreenRow(row), text,
             TextStyle{static_cast<uint8_t>(highlighted ? 1 : 0)});
}

void ChainView::DrawView() {
  ClearScreen();
  char title[16];
  std::snprintf(title, sizeof(title), "Chain %2.2x", static_cast<unsigned>(Chain()));
  SetColor(COLOR_FOREGROUND);
  DrawString(0, 0, title, TextStyle{});
  for (int row = 0; row < STEPS_PER_BLOCK; row++) {
    DrawRowLabel(kLabelColumn, ScreenRow(row), row);
    DrawCell(0, row);
    DrawCell(1, row);
  }
  DrawMap();
  // ClearScreen has wiped the markers, so a running player's are drawn again here, after the
  // cells.
  if (Player::GetInstance()->IsRunning()) {
    OnPlayerUpdate(PLAYER_TICK, 0);
  } else {
    ChannelNoteInfo notes[SONG_CHANNEL_COUNT];
    PlayerDisplay::ReadChannelNotes(notes);
    DrawNoteDisplay(notes, false, GetViewContext()->songCursorChannel);
  }
}

void ChainView::OnPlayerUpdate(PlayerEvent event, unsigned int) {
  const ViewContext& context = *GetViewContext();
  Player* player = Player::GetInstance();
  ChannelNoteInfo notes[SONG_CHANNEL_COUNT];
  PlayerDisplay::ReadChannelNotes(notes);
  DrawNoteDisplay(notes, player->IsRunning(), context.songCursorChannel);

  // Both old markers go before either new one is drawn, since they share a column and may share a
  // row. On a stop this erasing is all that is left to do.
  ErasePlayMarker(kMarkerColumn, ScreenRow(markerRow_));
  ErasePlayMarker(kMarkerColumn, ScreenRow(indicatorRow_));
  if (event == PLAYER_STOP) {
    return;
  }
  // The lowest playing channel on this chain gets the marker; its row is remembered for the next
  // erase.
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    if (player->IsChannelPlaying(channel) && context.play.chainPlayed[channel] == Chain()) {
      const int row = std::min(std::max(context.play.chainPlayRow[channel].load(), 0), kLastRow);
      const bool muted = player->IsChannelMuted(channel);
      DrawPlayMarker(kMarkerColumn, ScreenRow(row), muted, muted ? COLOR_FOREGROUND : COLOR_CURSOR);
      markerRow_ = row;
      break;
    }
  }
  if (player->GetSequencerMode() != Player::SM_LIVE) {
    return;
  }
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    // Drawn after the play marker, so on a shared row the queue indicator is the one that shows.
    if (player->GetQueueState(channel) != Player::QS_NONE &&
        song_.GetCell(player->GetQueuedRow(channel), channel) == Chain()) {
      const int row = std::min(std::max(player->GetQueuedChainRow(channel), 0), kLastRow);
      const char indicator[2] = {PlayerDisplay::LiveIndicator(channel), '\0'};
      SetColor(COLOR_CURSOR);
      DrawString(kMarkerColumn, ScreenRow(row), indicator, TextStyle{});
      indicatorRow_ = row;
      break;
    }
  }
}
