// The song view. Main thread: buttons under the mixing lock, drawing under the grid's mutex.
#include "Views/SongView.h"

#include "Audio/PlayerMixer.h"
#include "Model/Project/SyncMaster.h"
#include "Model/Song/Song.h"
#include "Player/Player.h"
#include "UI/ViewLayout.h"
#include "Views/PlayerDisplay.h"
#include "Views/UIController.h"
#include "Views/ViewContext.h"

#include <algorithm>
#include <cstdio>

using namespace EditKeys;

namespace {

constexpr int kLabelColumn = 7;
constexpr int kBlockRows = 22;
// The highest chain ChangeCell can dial in, and one of the two values DrawCell gives a colour of
// their own.
constexpr unsigned char kLastChain = 0xFE;

int CellColumn(int channel) {
  return ViewLayout::kAnchorColumn + ViewLayout::kChannelSpacing * channel;
}

// Takes a row of the song, not of the screen. The row just past the last visible one is already
// off screen.
bool OnScreen(int row, int offset) {
  return row >= offset && row < offset + kSongRows;
}

} // namespace

// song_ is a reference taken from the context, so the context must already have its song here, and
// that song must outlive the view.
SongView::SongView(I_ViewWindow& window, ViewContext* viewContext, const std::string& projectName)
    : EditingView(window, viewContext), song_(*viewContext->song), projectName_(projectName) {}

// Counts from the top of the song, whereas songCursorRow in the context counts from the top of the
// screen.
int SongView::Row() const {
  return GetViewContext()->SongRow();
}

int SongView::Channel() const {
  return GetViewContext()->songCursorChannel;
}

unsigned char SongView::Cell() const {
  return song_.GetCell(Row(), Channel());
}

void SongView::SetCell(unsigned char chain) {
  song_.SetCell(Row(), Channel(), chain);
}

// A selection does not survive leaving the view. Only the two modes named here are reset; any
// other mode is kept.
void SongView::OnFocus() {
  selection_.active = false;
  if (GetMode() == MODE_SELECTION || GetMode() == MODE_CLONE_PENDING) {
    SetMode(MODE_NORMAL);
  }
}

// --- keys --------------------------------------------------------------------------------

void SongView::ProcessButtonMask(ButtonMask mask, bool pressed) {
  // While A stays down the chain number may still be changing. The first press without A settles
  // it, before that key acts or moves the cursor.
  if (pressed && pending_ && (mask & BUTTON_A) == 0) {
    SettlePending();
  }
  EditingView::ProcessButtonMask(mask, pressed);
}

// Keys that work alike with and without a selection; first and last give the channels START
// applies to. Returns true when the key is used up, and the caller must then do nothing more with
// it.
bool SongView::ProcessCommon(ButtonMask mask, int first, int last) {
  Player* player = Player::GetInstance();
  ViewContext& context = *GetViewContext();
  if (Only(mask, BUTTON_START)) {
    player->OnSongStartButton(Row(), first, last, false, false);
    return true;
  }
  if ((mask & BUTTON_R) != 0) {
    if (Has(mask, BUTTON_R | BUTTON_START)) {
      player->OnSongStartButton(Row(), first, last, true, false);
    } else if (Has(mask, BUTTON_R | BUTTON_L)) {
      UIController::GetInstance()->UnmuteAll();
    } else if (Has(mask, BUTTON_R | BUTTON_RIGHT)) {
      const unsigned char chain = Cell();
      // An empty cell has no chain to open, so the view stays and currentChain keeps its value.
      if (chain != EMPTY_VALUE) {
        context.currentChain = chain;
        SwitchView(VIEW_CHAIN);
      }
    } else if (Has(mask, BUTTON_R | BUTTON_UP)) {
      SwitchView(VIEW_PROJECT);
    } else if (Has(mask, BUTTON_R | BUTTON_DOWN)) {
      SwitchView(VIEW_MIXER);
    }
    // Any mask with R in it counts as handled, even one that matched nothing above, so R with
    // another key never moves the cursor.
    return true;
  }
  return false;
}

void SongView::ProcessNormal(ButtonMask mask) {
  if (mask == 0) {
    return;
  }
  ViewContext& context = *GetViewContext();
  Player* player = Player::GetInstance();
  const int channel = Channel();
  // Tested ahead of the A and B groups below, since the A group would otherwise catch this mask.
  if (Has(mask, BUTTON_B | BUTTON_A)) {
    // The rectangle is a single cell, but Cut still pulls the rest of the channel up by one row.
    Cut(EditKeys::Rect{channel, Row(), channel, Row()});
    return;
  }
  if ((mask & BUTTON_A) != 0) {
    if (Has(mask, BUTTON_A | BUTTON_L)) {
      Paste();
    } else if (Has(mask, BUTTON_A | BUTTON_R)) {
      HoldMute(true, channel, channel);
    } else if (Directions(mask) != 0) {
      ForEachDirection(mask,
                       [this](ButtonMask direction) { ChangeCell(DirectionDelta(direction, 16)); });
    } else if (Only(mask, BUTTON_A)) {
      TakeOrPut();
      SetMode(MODE_A_PENDING);
    }
    return;
  }
  if ((mask & BUTTON_B) != 0) {
    if (Has(mask, BUTTON_B | BUTTON_L)) {
      SetMode(MODE_CLONE_PENDING);
    } else if (Has(mask, BUTTON_B | BUTTON_R)) {
      HoldMute(false, channel, channel);
    } else if (Has(mask, BUTTON_B | BUTTON_START)) {
      player->OnSongStartButton(Row(), channel, channel, false, true);
    } else if ((mask & (BUTTON_UP | BUTTON_DOWN)) != 0) {
      ScrollSong(context, (mask & BUTTON_UP) != 0 ? -kBlockRows : kBlockRows);
    } else if ((mask & (BUTTON_LEFT | BUTTON_RIGHT)) != 0) {
      player->SetSequencerMode(player->GetSequencerMode() == Player::SM_SONG ? Player::SM_LIVE
                                                                             : Player::SM_SONG);
    }
    return;
  }
  // R is excluded so that L and R together get through to ProcessCommon, which unmutes all
  // channels.
  if ((mask & BUTTON_L) != 0 && (mask & BUTTON_R) == 0) {
    if (Has(mask, BUTTON_L | BUTTON_START)) {
      // The mode is switched before the start, so the player is already in live mode when the
      // start request for all channels reaches it.
      player->SetSequencerMode(Player::SM_LIVE);
      player->OnSongStartButton(Row(), 0, SONG_CHANNEL_COUNT - 1, false, false);
    } else if ((mask & BUTTON_UP) != 0) {
      JumpBlock(-1);
    } else if ((mask & BUTTON_DOWN) != 0) {
      JumpBlock(1);
    }
    return;
  }
  if (ProcessCommon(mask, channel, channel)) {
    return;
  }
  if ((mask & ~kDirectionButtons) == 0) {
    ForEachStep(mask,
                [&context](int columns, int rows) { MoveSongCursor(context, columns, rows); });
  }
}

void SongView::ProcessSelection(ButtonMask mask) {
  ViewContext& context = *GetViewContext();
  // Taken before any branch runs, because EndSelection can move the cursor, which is one corner of
  // this rectangle.
  const EditKeys::Rect rect = Selection();
  if (Has(mask, BUTTON_B | BUTTON_L)) {
    WidenSelection();
  } else if (Has(mask, BUTTON_B | BUTTON_R)) {
    HoldMute(false, rect.left, rect.right);
    // Muting leaves the cursor where it is, while copy and cut return it to where the selection
    // began.
    EndSelection(false);
  } else if (Only(mask, BUTTON_B)) {
    Copy(rect);
    EndSelection(true);
    SetMode(MODE_NORMAL);
  } else if (Has(mask, BUTTON_A | BUTTON_L)) {
    Cut(rect);
    EndSelection(true);
    SetMode(MODE_NORMAL);
  } else if (Has(mask, BUTTON_A | BUTTON_R)) {
    HoldMute(true, rect.left, rect.right);
    EndSelection(false);
  } else if (!ProcessCommon(mask, rect.left, rect.right) && (mask & ~kDirectionButtons) == 0) {
    ForEachStep(mask,
                [&context](int columns, int rows) { MoveSongCursor(context, columns, rows); });
  }
}

// --- editing -------------------------------------------------------------------------------

void SongView::SettlePending() {
  // Uses the stored position, not the cursor. Only the final value is marked: dialling from 05 to
  // 08 marks 08 as used, but not 06 or 07. A cell emptied in the meantime marks nothing.
  const unsigned char chain = song_.GetCell(pendingRow_, pendingChannel_);
  if (chain != EMPTY_VALUE) {
    song_.chain->SetUsed(chain);
  }
  pending_ = false;
}

// An empty cell receives the last chain, and a filled one becomes the last chain. The placed chain
// is marked used at once, as there is no pending edit to settle later.
void SongView::TakeOrPut() {
  const unsigned char chain = Cell();
  if (chain == EMPTY_VALUE) {
    SetCell(lastChain_);
    song_.chain->SetUsed(lastChain_);
  } else {
    lastChain_ = chain;
  }
}

void SongView::Allocate() {
  const unsigned short chain = song_.chain->GetNext();
  // Compared at full width, before the cast to unsigned char could turn the marker into an
  // ordinary chain number.
  if (chain == NO_MORE_CHAIN) {
    return;
  }
  SetCell(static_cast<unsigned char>(chain));
  lastChain_ = static_cast<unsigned char>(chain);
}

void SongView::Clone() {
  const unsigned char source = Cell();
  if (source == EMPTY_VALUE) {
    return;
  }
  const unsigned short copy = song_.chain->GetNext();
  if (copy == NO_MORE_CHAIN) {
    return;
  }
  // The cell is pointed at the copy only after it is filled. Other cells that use the source keep
  // it, so later edits to the copy do not reach them.
  song_.chain->Copy(source, copy);
  SetCell(static_cast<unsigned char>(copy));
  lastChain_ = static_cast<unsigned char>(copy);
}

void SongView::ChangeCell(int delta) {
  const unsigned char chain = Cell();
  // An empty cell counts as 0: a delta of 1 gives 01 and a delta of -1 stays at 00. The sum is an
  // int, so FE plus 16 is held at FE instead of wrapping round.
  const int value = std::min(std::max(chain == EMPTY_VALUE ? delta : chain + delta, 0),
                             static_cast<int>(kLastChain));
  SetCell(static_cast<unsigned char>(value));
  lastChain_ = static_cast<unsigned char>(value);
  // Marking the chain as used waits for SettlePending, so numbers merely passed through are not
  // claimed.
  pending_ = true;
  pendingRow_ = Row();
  pendingChannel_ = Channel();
}

void SongView::JumpBlock(int direction) {
  ViewContext& context = *GetViewContext();
  const int channel = Channel();
  int row = Row();
  // A filled cell counts as a target only once an empty one has been passed, which skips the rest
  // of the block the cursor is in. With chains in rows 0 to 3 and 8 to 10, going down from row 1
  // finds row 8.
  bool emptySeen = song_.GetCell(row, channel) == EMPTY_VALUE;
  int found = -1;
  // One full turn through the song, ending on the starting row. A channel that is all empty or all
  // filled leaves found at -1, and the cursor stays.
  for (int i = 0; i < SONG_ROW_COUNT; i++) {
    row = (row + direction + SONG_ROW_COUNT) % SONG_ROW_COUNT;
    if (song_.GetCell(row, channel) == EMPTY_VALUE) {
      emptySeen = true;
    } else if (emptySeen) {
      found = row;
      break;
    }
  }
  if (found < 0) {
    return;
  }
  // Going up meets a block at its last row, so this walks back to its first: from row 9 in the
  // example above, the search stops at row 3 and this ends at row 0. It does not wrap past the top
  // of the song.
  if (direction < 0) {
    while (found > 0 && song_.GetCell(found - 1, channel) != EMPTY_VALUE) {
      found--;
    }
  }
  // A row on screen only moves the cursor; otherwise the row comes to screen row 4 (or its
  // own row at the top of the song). A row above the screen scrolls too, so the cursor never
  // leaves the screen.
  const int shown = found - context.songScrollOffset;
  if (shown >= 0 && shown < kSongRows) {
    context.songCursorRow = shown;
    return;
  }
  // Row 50 gives offset 46 unless the scroll limit is lower; then the cursor lands below screen
  // row 4 by the difference.
  const int offset = std::min(found < 4 ? 0 : found - 4, kMaxSongScroll);
  context.songScrollOffset = offset;
  context.songCursorRow = found - offset;
}

// --- selection and clipboard -----------------------------------------------------------------

void SongView::StartSelection() {
  selection_.Start(Channel(), Row());
  // The selection keeps song rows only, so the scroll position is saved beside it for
  // EndSelection.
  savedOffset_ = GetViewContext()->songScrollOffset;
}

void SongView::EndSelection(bool restoreCursor) {
  selection_.active = false;
  if (restoreCursor) {
    ViewContext& context = *GetViewContext();
    context.songCursorChannel = selection_.savedColumn;
    // Turns a song row back into a screen row: row 30 with a saved offset of 20 is screen row 10.
    // It must use the saved offset, since the view may have scrolled during the selection.
    context.songCursorRow = selection_.savedRow - savedOffset_;
    context.songScrollOffset = savedOffset_;
  }
}

// Worked out anew from the anchor and the present cursor, so moving the cursor is all it takes to
// resize the selection.
EditKeys::Rect SongView::Selection() const {
  return selection_.Cells(Channel(), Row());
}

void SongView::WidenSelection() {
  ViewContext& context = *GetViewContext();
  const EditKeys::Rect rect = Selection();
  if (rect.left > 0 || rect.right < SONG_CHANNEL_COUNT - 1) {
    // Each end goes to the edge on its own side: with the anchor at channel 5 and the cursor at 2,
    // the cursor goes to 0 and the anchor to 7. A cursor level with the anchor goes right.
    const bool cursorLeft = context.songCursorChannel < selection_.anchorColumn;
    context.songCursorChannel = cursorLeft ? 0 : SONG_CHANNEL_COUNT - 1;
    selection_.anchorColumn = cursorLeft ? SONG_CHANNEL_COUNT - 1 : 0;
    return;
  }
  // All eight channels: the rows of the screen, first to last.
  const bool cursorAbove = context.SongRow() < selection_.anchorRow;
  context.songCursorRow = cursorAbove ? 0 : kSongRows - 1;
  // anchorRow is a song row and songCursorRow a screen row, so only the anchor gets the scroll
  // offset added.
  selection_.anchorRow = context.songScrollOffset + (cursorAbove ? kSongRows - 1 : 0);
}

void SongView::Copy(const EditKeys::Rect& rect) {
  clipWidth_ = rect.right - rect.left + 1;
  clipHeight_ = rect.bottom - rect.top + 1;
  // Cells are stored row by row, clipWidth_ to a row, and empty cells are kept as part of the
  // block.
  clipboard_.assign(static_cast<size_t>(clipWidth_ * clipHeight_), EMPTY_VALUE);
  for (int row = 0; row < clipHeight_; row++) {
    for (int column = 0; column < clipWidth_; column++) {
      clipboard_[static_cast<size_t>(row * clipWidth_ + column)] =
          song_.GetCell(rect.top + row, rect.left + column);
    }
  }
}

void SongView::Cut(const EditKeys::Rect& rect) {
  Copy(rect);
  const int height = rect.bottom - rect.top + 1;
  for (int channel = rect.left; channel <= rect.right; channel++) {
    // Closes the gap by moving later rows up: cutting rows 5 and 6 puts row 7 into row 5. Going
    // from top to bottom reads each source row before it is overwritten. The rows left over at the
    // end become empty, and channels outside the rectangle do not move.
    for (int row = rect.top; row < SONG_ROW_COUNT; row++) {
      const int from = row + height;
      song_.SetCell(row, channel,
                    from < SONG_ROW_COUNT ? song_.GetCell(from, channel) : EMPTY_VALUE);
    }
  }
}

void SongView::Paste() {
  // A width of 0 means that nothing has been copied yet.
  if (clipWidth_ == 0) {
    return;
  }
  const int x = Channel();
  const int r = Row();
  // Channels that would fall past the right edge are left out.
  const int width = std::min(clipWidth_, SONG_CHANNEL_COUNT - x);
  int height = clipHeight_;
  if (r + height <= SONG_ROW_COUNT) {
    for (int channel = x; channel < x + width; channel++) {
      // Opens a gap of height rows, from the bottom up so that no row is overwritten before it has
      // moved. Whatever is pushed past the end of the song is lost.
      for (int row = SONG_ROW_COUNT - 1; row >= r + height; row--) {
        song_.SetCell(row, channel, song_.GetCell(row - height, channel));
      }
    }
  } else {
    // Too little room to insert: the block is cut to the rows that remain and overwrites them
    // without shifting. With two rows left, a five-row clip pastes its first two.
    height = SONG_ROW_COUNT - r;
  }
  for (int row = 0; row < height; row++) {
    // The index below steps by clipWidth_ even when width is smaller, because the clipboard keeps
    // its full row length.
    for (int column = 0; column < width; column++) {
      song_.SetCell(r + row, x + column,
                    clipboard_[static_cast<size_t>(row * clipWidth_ + column)]);
    }
  }
  // Puts the cursor under the pasted block, so that repeated pastes follow one another.
  MoveSongCursor(*GetViewContext(), 0, height);
}

// --- drawing -------------------------------------------------------------------------------

void SongView::DrawTitle() {
  const bool live = Player::GetInstance()->GetSequencerMode() == Player::SM_LIVE;
  const std::string title = std::string(live ? "Live" : "Song") + " - " + projectName_;
  SetColor(COLOR_FOREGROUND);
  DrawString(0, 0, title.c_str(), TextStyle{});
}

void SongView::DrawCell(int channel, int screenRow) {
  const ViewContext& context = *GetViewContext();
  const int row = context.songScrollOffset + screenRow;
  const unsigned char chain = song_.GetCell(row, channel);
  char text[4] = "--";
  if (chain != EMPTY_VALUE) {
    std::snprintf(text, sizeof(text), "%2.2X", static_cast<unsigned>(chain));
  }
  bool highlighted = channel == context.songCursorChannel && screenRow == context.songCursorRow;
  if (selection_.active) {
    // During a selection the rectangle alone decides the highlight, replacing the cursor test
    // above.
    highlighted = Selection().Contains(channel, row);
  }
  TextStyle style{};
  if (highlighted) {
    SetColor(COLOR_HICOLOR2);
    style.invert = 1;
  } else {
    // The special colours show only on cells that are not highlighted.
    SetColor(chain == kLastChain ? COLOR_SONGVIEW_FE
             : chain == 0x00     ? COLOR_SONGVIEW_00
                                 : COLOR_FOREGROUND);
  }
  DrawString(CellColumn(channel), ViewLayout::kAnchorRow + screenRow, text, style);
}

void SongView::DrawView() {
  ClearScreen();
  DrawTitle();
  const ViewContext& context = *GetViewContext();
  for (int screenRow = 0; screenRow < kSongRows; screenRow++) {
    DrawRowLabel(kLabelColumn, ViewLayout::kAnchorRow + screenRow,
                 context.songScrollOffset + screenRow);
    for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
      DrawCell(channel, screenRow);
    }
  }
  DrawMap();
  // The markers, the status column and the notes were blanked with the screen.
  drawnSixteenth_ = -1;
  if (Player::GetInstance()->IsRunning()) {
    // Resetting drawnSixteenth_ above matters here: otherwise a redraw within a sixteenth already
    // drawn would return early and leave the markers blank.
    OnPlayerUpdate(PLAYER_TICK, 0);
  } else {
    DrawStatus(PLAYER_STOP);
    ChannelNoteInfo notes[SONG_CHANNEL_COUNT];
    PlayerDisplay::ReadChannelNotes(notes);
    DrawNoteDisplay(notes, false, context.songCursorChannel);
  }
}

void SongView::OnPlayerUpdate(PlayerEvent event, unsigned int) {
  // Ticks are drawn once a sixteenth: at its first tick, or at the first notice of a
  // sixteenth whose first tick was merged into a later notice.
  const int sixteenth = SyncMaster::GetInstance()->GetSixteenthCount();
  // Only ticks are skipped. Other events, such as a stop, are drawn even within the same
  // sixteenth.
  if (event == PLAYER_TICK && sixteenth == drawnSixteenth_) {
    return;
  }
  drawnSixteenth_ = sixteenth;
  DrawPlayState(event);
  DrawStatus(event);
  ChannelNoteInfo notes[SONG_CHANNEL_COUNT];
  PlayerDisplay::ReadChannelNotes(notes);
  DrawNoteDisplay(notes, Player::GetInstance()->IsRunning(), GetViewContext()->songCursorChannel);
}

// Markers sit one column left of the chain number, so erasing them leaves the cells intact. Each
// channel remembers the song rows of its last play marker and queue indicator for the next erase.
void SongView::DrawPlayState(PlayerEvent event) {
  const ViewContext& context = *GetViewContext();
  Player* player = Player::GetInstance();
  const int offset = context.songScrollOffset;
  const bool live = player->GetSequencerMode() == Player::SM_LIVE;
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    const int x = CellColumn(channel) - 1;
    // Both old marks are erased before either new one is drawn; they share a column, so a later
    // erase could wipe a fresh mark on the same row.
    if (OnScreen(markerRow_[channel], offset)) {
      ErasePlayMarker(x, ViewLayout::kAnchorRow + markerRow_[channel] - offset);
    }
    if (OnScreen(indicatorRow_[channel], offset)) {
      ErasePlayMarker(x, ViewLayout::kAnchorRow + indicatorRow_[channel] - offset);
    }
    // On a stop the erasing above is all that is needed.
    if (event == PLAYER_STOP) {
      continue;
    }
    if (player->IsChannelPlaying(channel) && context.play.chainPlayed[channel] != EMPTY_VALUE) {
      const int row = context.play.songPlayRow[channel];
      if (OnScreen(row, offset)) {
        DrawPlayMarker(x, ViewLayout::kAnchorRow + row - offset, player->IsChannelMuted(channel));
        markerRow_[channel] = row;
      }
    }
    // Drawn after the play marker, so the indicator is the one seen when the queued row is also
    // the playing row.
    if (live && player->GetQueueState(channel) != Player::QS_NONE) {
      const int row = player->GetQueuedRow(channel);
      if (OnScreen(row, offset)) {
        const char indicator[2] = {PlayerDisplay::LiveIndicator(channel), '\0'};
        SetColor(COLOR_CURSOR);
        DrawString(x, ViewLayout::kAnchorRow + row - offset, indicator, TextStyle{});
        indicatorRow_[channel] = row;
      }
    }
  }
}

void SongView::DrawStatus(PlayerEvent event) {
  // The buffer level is read once a sixteenth.
  const int sixteenth = SyncMaster::GetInstance()->GetSixteenthCount();
  // Kept apart from drawnSixteenth_, which DrawView resets: a redraw within the same sixteenth
  // shows the stored level instead of reading it again.
  if (sixteenth != levelSixteenth_) {
    levelSixteenth_ = sixteenth;
    bufferLevel_ = PlayerMixer::GetInstance()->GetPlayedBufferLevel();
  }
  status_.Draw(*this, bufferLevel_, event != PLAYER_STOP);
}
