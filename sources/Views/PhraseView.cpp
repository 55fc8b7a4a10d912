// The phrase view. Main thread: buttons under the mixing lock, drawing under the grid's mutex.
#include "Views/PhraseView.h"

#include "Foundation/FourCC.h"
#include "Model/Instruments/InstrumentBank.h"
#include "Model/Project/Project.h"
#include "Model/Song/Song.h"
#include "Model/Tables/TableHolder.h"
#include "Player/CommandList.h"
#include "Player/Player.h"
#include "UI/MessageBox.h"
#include "UI/NoteText.h"
#include "UI/ViewLayout.h"
#include "Views/PlayerDisplay.h"
#include "Views/ViewContext.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

using namespace EditKeys;

namespace {

constexpr int kLabelColumn = 7;
constexpr int kMarkerColumn = 9;
constexpr int kLastStep = STEPS_PER_BLOCK - 1;
constexpr int kLastColumn = PhraseStore::kColumnCount - 1;
// Screen columns of the six step columns.
constexpr int kCellColumns[PhraseStore::kColumnCount] = {10, 14, 18, 23, 28, 33};
constexpr int kNoteRange = 120;
constexpr int kInstrumentRange = MAX_INSTRUMENT_COUNT;
constexpr uint32_t kTable = FourCC("TABL");

int ScreenRow(int step) {
  return ViewLayout::kAnchorRow + step;
}

bool IsParameter(int column) {
  return column == PhraseStore::PARAM1 || column == PhraseStore::PARAM2;
}

// The command column of the pair a column belongs to (2 for columns 2-3, 4 for 4-5).
int PairCommand(int column) {
  // The note and instrument columns would give the first command as well, so callers check the
  // column before they ask.
  return column <= PhraseStore::PARAM1 ? PhraseStore::COMMAND1 : PhraseStore::COMMAND2;
}

// The four letters of a command code, lowest byte first.
std::string CommandText(uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; i++) {
    // A byte that is not printable ASCII becomes '?', which keeps the text four cells wide.
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    text[static_cast<size_t>(i)] = c >= 0x20 && c < 0x7F ? c : '?';
  }
  return text;
}

} // namespace

// One edit field serves both parameter columns at every step: it edits edit_, a scratch variable
// that PlaceEditField loads from the cell under the cursor. The context must already hold a song,
// as it is dereferenced here.
PhraseView::PhraseView(I_ViewWindow& window, ViewContext* viewContext)
    : EditingView(window, viewContext), song_(*viewContext->song), edit_("edit", FourCC("EDIT"), 0),
      editField_(ScreenPoint{kCellColumns[PhraseStore::PARAM1], ScreenRow(0)}, edit_, 4, "%4.4X", 0,
                 0xFFFF, 16, true) {}

// The phrase is read from the context at each call, so a change of currentPhrase switches all
// cells at once. Just edit_ holds a copy, which is why the methods that switch the phrase call
// PlaceEditField.
int PhraseView::Phrase() const {
  return GetViewContext()->currentPhrase;
}

uint32_t PhraseView::Value(int column, int step) const {
  return song_.phrase->Get(Phrase(), step, column);
}

void PhraseView::SetValue(int column, int step, uint32_t value) {
  song_.phrase->Set(Phrase(), step, column, value);
}

bool PhraseView::PairIsTable() const {
  return Value(PairCommand(column_), row_) == kTable;
}

void PhraseView::OnFocus() {
  SetMode(MODE_NORMAL);
  // The selection is dropped without EndSelection, so the cursor stays where it is instead of
  // going back to the saved cell.
  selection_.active = false;
  // A move by nothing loads the edit field again, since the current phrase may have changed while
  // another view had the focus.
  MoveCursor(0, 0);
}

void PhraseView::GetCursor(ViewCursor& cursor) const {
  cursor.values[0] = row_;
  cursor.values[1] = column_;
}

void PhraseView::SetCursor(const ViewCursor& cursor) {
  // Clamped before MoveCursor, which would take a row outside the phrase as a step over its edge
  // and go to the neighbouring phrase of the chain.
  row_ = std::min(std::max(cursor.values[0], 0), kLastStep);
  column_ = std::min(std::max(cursor.values[1], 0), kLastColumn);
  MoveCursor(0, 0);
}

// --- keys --------------------------------------------------------------------------------

bool PhraseView::ProcessCommon(ButtonMask mask, bool normal) {
  if (ProcessPlayKeys(mask, Player::PM_PHRASE)) {
    return true;
  }
  // From here on a press with R counts as used, even when it matches no combination below, so the
  // callers do not move the cursor with it.
  if ((mask & BUTTON_R) == 0) {
    return false;
  }
  ViewContext& context = *GetViewContext();
  if (Has(mask, BUTTON_R | BUTTON_LEFT)) {
    SwitchView(VIEW_CHAIN);
  } else if (Has(mask, BUTTON_R | BUTTON_RIGHT)) {
    const uint32_t instrument = Value(PhraseStore::INSTRUMENT, row_);
    // On a step without an instrument the last one used is opened; when that is empty too, the
    // view does not switch.
    const int shown = instrument != EMPTY_VALUE ? static_cast<int>(instrument) : lastInstrument_;
    if (shown != EMPTY_VALUE) {
      context.currentInstrument = shown;
      SwitchView(VIEW_INSTRUMENT);
    }
  } else if (normal && Has(mask, BUTTON_R | BUTTON_DOWN)) {
    // The first command wins when both are "TABL". The mask turns parameter 0x0083 into table 3.
    // With no table command on the step, the table view opens on the table it had.
    for (int column : {PhraseStore::COMMAND1, PhraseStore::COMMAND2}) {
      if (Value(column, row_) == kTable) {
        context.currentTable = static_cast<int>(Value(column + 1, row_) & 0x7F);
        break;
      }
    }
    SwitchView(VIEW_TABLE);
  } else if (normal && Has(mask, BUTTON_R | BUTTON_UP)) {
    SwitchView(VIEW_GROOVE);
  }
  return true;
}

void PhraseView::ProcessNormal(ButtonMask mask) {
  if (mask == 0) {
    return;
  }
  // Both buttons together have to be tested first, as the branches for A and for B below would
  // each accept this mask.
  if (Has(mask, BUTTON_B | BUTTON_A)) {
    // The pair note+instrument or command+parameter from its left cell, else the one cell.
    StartSelection();
    // The selection is anchored on the cursor's column, so moving right from an even column makes
    // it two wide: 0 becomes 0-1, while 3 stays 3. EndSelection undoes the move.
    if (column_ % 2 == 0) {
      column_++;
    }
    Cut(Selection());
    EndSelection();
    return;
  }
  if ((mask & BUTTON_A) != 0) {
    if (Has(mask, BUTTON_A | BUTTON_L)) {
      Paste();
    } else if (Has(mask, BUTTON_A | BUTTON_R)) {
      HoldMute(true);
    } else if (Directions(mask) != 0) {
      ForEachDirection(mask,
                       [this](ButtonMask direction) { ChangeCell(direction, column_, row_); });
    } else if (Only(mask, BUTTON_A)) {
      TakeOrPut();
      // The odd columns are the instrument and the two parameters, the ones Allocate can fill, so
      // a second A has a meaning only there.
      if (column_ % 2 == 1) {
        SetMode(MODE_A_PENDING);
      }
    }
    return;
  }
  if ((mask & BUTTON_B) != 0) {
    if (Has(mask, BUTTON_B | BUTTON_L)) {
      SetMode(MODE_CLONE_PENDING);
    } else if (Has(mask, BUTTON_B | BUTTON_R)) {
      // LEFT and RIGHT are tested before UP and DOWN, so a diagonal moves the channel and leaves
      // the chain row.
      HoldMute(false);
    } else if ((mask & (BUTTON_LEFT | BUTTON_RIGHT)) != 0) {
      MoveChannel((mask & BUTTON_LEFT) != 0 ? -1 : 1);
    } else if ((mask & (BUTTON_UP | BUTTON_DOWN)) != 0) {
      MoveChainRow((mask & BUTTON_UP) != 0 ? -1 : 1);
    }
    return;
  }
  // A leftover button such as L stops the press here; arrows move the cursor only when pressed
  // alone.
  if (ProcessCommon(mask, true) || (mask & ~kDirectionButtons) != 0) {
    return;
  }
  ForEachStep(mask, [this](int columns, int rows) { MoveCursor(columns, rows); });
}

void PhraseView::ProcessSelection(ButtonMask mask) {
  // Taken before the branches act: EndSelection moves the cursor back, and the rectangle is
  // measured from the cursor.
  const EditKeys::Rect rect = Selection();
  // The combinations with L and R come before the plain button in this chain, else B+L would copy
  // instead of widening.
  if (Has(mask, BUTTON_B | BUTTON_L)) {
    WidenSelection();
  } else if ((mask & BUTTON_B) != 0) {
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
    // Notes transpose and instrument numbers shift; the commands stay.
    ForEachDirection(mask, [this, &rect](ButtonMask direction) {
      // The right edge is cut to the instrument column: a selection of columns 0-3 changes 0 and
      // 1, and one that starts at column 2 or later does not enter the loop.
      for (int column = rect.left; column <= std::min(rect.right, 1); column++) {
        for (int step = rect.top; step <= rect.bottom; step++) {
          ChangeCell(direction, column, step);
        }
      }
    });
  } else if (!ProcessCommon(mask, false) && (mask & ~kDirectionButtons) == 0) {
    ForEachStep(mask, [this](int columns, int rows) { MoveCursor(columns, rows); });
  }
}

// --- editing -------------------------------------------------------------------------------

void PhraseView::TakeOrPut() {
  const uint32_t value = Value(column_, row_);
  switch (column_) {
  case PhraseStore::NOTE:
    if (value == EMPTY_VALUE) {
      SetValue(PhraseStore::NOTE, row_, static_cast<uint32_t>(lastNote_));
      // The instrument goes in with the note and replaces one that already stood on the step.
      SetValue(PhraseStore::INSTRUMENT, row_, static_cast<uint32_t>(lastInstrument_));
    } else {
      lastNote_ = static_cast<int>(value);
      // A note without an instrument makes "empty" the last instrument, so the next note put has
      // none either; ProcessCommon checks for this before it opens the instrument view.
      lastInstrument_ = static_cast<int>(Value(PhraseStore::INSTRUMENT, row_));
    }
    break;
  case PhraseStore::INSTRUMENT:
    if (value == EMPTY_VALUE) {
      SetValue(PhraseStore::INSTRUMENT, row_, static_cast<uint32_t>(lastInstrument_));
    } else {
      lastInstrument_ = static_cast<int>(value);
    }
    break;
  case PhraseStore::COMMAND1:
  case PhraseStore::COMMAND2:
    if (value == EMPTY_COMMAND) {
      SetValue(column_, row_, lastCommand_);
    } else {
      lastCommand_ = value;
    }
    break;
  default:
    break;
  }
}

// Fills the cell with a free instrument or table. When none is left, both the cell and the last
// value used stay as they were.
void PhraseView::Allocate() {
  if (column_ == PhraseStore::INSTRUMENT) {
    InstrumentBank* bank = GetViewContext()->project->GetInstrumentBank();
    const unsigned short instrument = bank->GetNextFreeInstrument();
    if (instrument != NO_MORE_INSTRUMENT) {
      SetValue(PhraseStore::INSTRUMENT, row_, instrument);
      lastInstrument_ = instrument;
    }
  } else if (IsParameter(column_) && PairIsTable()) {
    const unsigned short table = TableHolder::GetInstance()->GetNext();
    if (table != NO_MORE_TABLE) {
      SetValue(column_, row_, table);
      // The edit field is drawn from edit_, so the copy has to follow the cell.
      edit_.SetInt(table);
    }
  }
}

void PhraseView::Clone() {
  const uint32_t instrument = Value(PhraseStore::INSTRUMENT, row_);
  // Works from the note column as well, on the instrument of the same step. The bound keeps the
  // bank calls below to existing slots.
  if (column_ <= PhraseStore::INSTRUMENT && instrument < MAX_INSTRUMENT_COUNT) {
    InstrumentBank* bank = GetViewContext()->project->GetInstrumentBank();
    // A clone into a slot of the other kind replaces the slot's instrument, which a channel of
    // the running player may hold.
    const unsigned short free = bank->GetNextFreeInstrument();
    // The free slot is checked first, because GetInstrument must not be asked for
    // NO_MORE_INSTRUMENT. The test relies on Clone taking the slot just named; a slot of the same
    // type may be filled during play.
    if (free != NO_MORE_INSTRUMENT && Player::GetInstance()->IsRunning() &&
        bank->GetInstrument(free)->GetType() !=
            bank->GetInstrument(static_cast<int>(instrument))->GetType()) {
      DoModal(std::make_unique<MessageBox>(*this, "Not while playing", MBBF_OK));
      return;
    }
    const unsigned short copy = bank->Clone(static_cast<int>(instrument));
    if (copy != NO_MORE_INSTRUMENT) {
      SetValue(PhraseStore::INSTRUMENT, row_, copy);
      lastInstrument_ = copy;
    }
  } else if (IsParameter(column_) && PairIsTable()) {
    // A parameter names table parameter & 0x7F, as the player and the table jump read it.
    const unsigned short copy =
        TableHolder::GetInstance()->Clone(static_cast<int>(Value(column_, row_) & 0x7F));
    if (copy != NO_MORE_TABLE) {
      // The whole parameter is replaced, not just its low seven bits: 0x0183 names table 3, and
      // the cell then holds the plain number of the copy.
      SetValue(column_, row_, copy);
      edit_.SetInt(copy);
    }
  }
}

// Changes the cell it is given rather than the cursor's, so that ProcessSelection can run it over
// a block. It expects a single direction; the command case treats whatever is not LEFT, RIGHT or
// UP as DOWN.
void PhraseView::ChangeCell(ButtonMask direction, int column, int step) {
  const uint32_t value = Value(column, step);
  switch (column) {
  case PhraseStore::NOTE:
  case PhraseStore::INSTRUMENT: {
    // Empty cells stay empty, so transposing a block does not fill its gaps.
    if (value == EMPTY_VALUE) {
      return;
    }
    const bool note = column == PhraseStore::NOTE;
    const int range = note ? kNoteRange : kInstrumentRange;
    const int delta = DirectionDelta(direction, note ? 12 : 16);
    // The remainder of a negative number is negative in C++, hence the added range. Note 115 plus
    // 12 gives 127 and wraps to 7; note 3 minus 12 gives -9 and wraps to 111.
    const int changed = ((static_cast<int>(value) + delta) % range + range) % range;
    SetValue(column, step, static_cast<uint32_t>(changed));
    (note ? lastNote_ : lastInstrument_) = changed;
    return;
  }
  case PhraseStore::COMMAND1:
  case PhraseStore::COMMAND2: {
    const uint32_t changed = direction == BUTTON_LEFT    ? CommandList::PreviousCommand(value)
                             : direction == BUTTON_RIGHT ? CommandList::NextCommand(value)
                             : direction == BUTTON_UP    ? CommandList::NextCommandGroup(value)
                                                         : CommandList::PreviousCommandGroup(value);
    SetValue(column, step, changed);
    lastCommand_ = changed;
    return;
  }
  default:
    // Load, edit and write back must stay in this order, as the arrow works on edit_ and not on
    // the phrase. The edit field stands at the cursor, and the selection loop leaves the
    // parameters out, so this case is reached for the cursor's own cell.
    edit_.SetInt(static_cast<int>(value));
    editField_.ProcessArrow(direction);
    SetValue(column, step, static_cast<uint32_t>(edit_.GetInt()));
    lastParameter_ = edit_.GetInt();
    return;
  }
}

// Columns stop at the edges, while a row past an edge leads into the phrase of the neighbouring
// chain row: down from the last step on chain row 3 lands on step 0 of the phrase in row 4.
void PhraseView::MoveCursor(int columns, int rows) {
  ViewContext& context = *GetViewContext();
  column_ = std::min(std::max(column_ + columns, 0), kLastColumn);
  int row = row_ + rows;
  if (row < 0 || row > kLastStep) {
    const int chainRow = context.chainCursorRow + (row < 0 ? -1 : 1);
    // The row may lie before the first or after the last of the chain; the cursor stops there as
    // long as GetPhrase answers EMPTY_VALUE.
    const unsigned char phrase = song_.chain->GetPhrase(context.currentChain, chainRow);
    // A selection stays inside its phrase, since its anchor is a step of the phrase shown.
    if (!selection_.active && phrase != EMPTY_VALUE) {
      context.chainCursorRow = chainRow;
      context.currentPhrase = phrase;
      row = row < 0 ? kLastStep : 0;
    } else {
      row = std::min(std::max(row, 0), kLastStep);
    }
  }
  row_ = row;
  PlaceEditField();
}

// Has to run after the cursor, the phrase or the cell under the cursor changes; otherwise edit_
// keeps the value of the former cell. On the other columns there is nothing to place.
void PhraseView::PlaceEditField() {
  if (IsParameter(column_)) {
    editField_.SetPosition(ScreenPoint{kCellColumns[column_], ScreenRow(row_)});
    edit_.SetInt(static_cast<int>(Value(column_, row_)));
  }
}

void PhraseView::MoveChannel(int channels) {
  ViewContext& context = *GetViewContext();
  const int channel = context.songCursorChannel + channels;
  if (channel < 0 || channel >= SONG_CHANNEL_COUNT) {
    return;
  }
  // The song row and the chain row are kept, so the move leads to the phrase at the same place in
  // the other channel's chain.
  const unsigned char chain = song_.GetCell(context.SongRow(), channel);
  const unsigned char phrase = song_.chain->GetPhrase(chain, context.chainCursorRow);
  // Tested before the context is written, so channel, chain and phrase change together or not at
  // all.
  if (chain == EMPTY_VALUE || phrase == EMPTY_VALUE) {
    return;
  }
  context.songCursorChannel = channel;
  context.currentChain = chain;
  context.currentPhrase = phrase;
  PlaceEditField();
}

// Unlike the step over an edge in MoveCursor, this keeps the cursor on its step.
void PhraseView::MoveChainRow(int rows) {
  ViewContext& context = *GetViewContext();
  const int chainRow = context.chainCursorRow + rows;
  const unsigned char phrase = song_.chain->GetPhrase(context.currentChain, chainRow);
  if (phrase == EMPTY_VALUE) {
    return;
  }
  context.chainCursorRow = chainRow;
  context.currentPhrase = phrase;
  PlaceEditField();
}

// --- selection and clipboard -----------------------------------------------------------------

void PhraseView::StartSelection() {
  selection_.Start(column_, row_);
}

void PhraseView::EndSelection() {
  selection_.active = false;
  // The saved cell is used and not the anchor, because WidenSelection moves the anchor.
  column_ = selection_.savedColumn;
  row_ = selection_.savedRow;
  PlaceEditField();
}

EditKeys::Rect PhraseView::Selection() const {
  return selection_.Cells(column_, row_);
}

// The first call widens to all columns, and once these are covered the next one widens to all
// steps.
void PhraseView::WidenSelection() {
  const EditKeys::Rect rect = Selection();
  if (rect.left > 0 || rect.right < kLastColumn) {
    // Cursor and anchor go to opposite edges, the cursor on the side it was already on: cursor 1
    // with anchor 3 becomes 0 and 5. When both are on one column the cursor goes right.
    const bool cursorLeft = column_ < selection_.anchorColumn;
    column_ = cursorLeft ? 0 : kLastColumn;
    selection_.anchorColumn = cursorLeft ? kLastColumn : 0;
    return;
  }
  const bool cursorAbove = row_ < selection_.anchorRow;
  row_ = cursorAbove ? 0 : kLastStep;
  selection_.anchorRow = cursorAbove ? kLastStep : 0;
}

void PhraseView::Copy(const EditKeys::Rect& rect) {
  clipLeft_ = rect.left;
  clipTop_ = rect.top;
  clipWidth_ = rect.right - rect.left + 1;
  clipHeight_ = rect.bottom - rect.top + 1;
  for (int j = 0; j < clipHeight_; j++) {
    // Whole rows are stored under their own column numbers, so Paste can index by column;
    // clipLeft_ and clipWidth_ tell which of them count.
    for (int column = 0; column < PhraseStore::kColumnCount; column++) {
      clipboard_[j][column] = Value(column, rect.top + j);
    }
  }
}

void PhraseView::Cut(const EditKeys::Rect& rect) {
  // Copied before the loop blanks the cells, else the clipboard would hold the blanks.
  Copy(rect);
  for (int step = rect.top; step <= rect.bottom; step++) {
    for (int column = rect.left; column <= rect.right; column++) {
      SetValue(column, step, PhraseStore::EmptyValue(column));
    }
  }
}

void PhraseView::Paste() {
  // A copy is at least one column wide, so a width of 0 means that nothing has been copied yet.
  if (clipWidth_ == 0) {
    return;
  }
  for (int j = 0; j < clipHeight_; j++) {
    // Rows past the end go on at the top: with 16 steps, a block of four pasted at step 14 fills
    // 14, 15, 0 and 1, and the cursor ends on 2.
    const int step = (row_ + j) % STEPS_PER_BLOCK;
    // The cells return to the columns they came from, whatever column the cursor is on, so a note
    // cannot land in a command column.
    for (int column = clipLeft_; column < clipLeft_ + clipWidth_; column++) {
      SetValue(column, step, clipboard_[j][column]);
    }
  }
  row_ = (row_ + clipHeight_) % STEPS_PER_BLOCK;
  PlaceEditField();
}

// --- drawing -------------------------------------------------------------------------------

void PhraseView::DrawCell(int column, int step) {
  const uint32_t value = Value(column, step);
  std::string text;
  char buffer[8];
  switch (column) {
  case PhraseStore::NOTE:
    text = value == EMPTY_VALUE ? "----" : NoteText::Of(static_cast<int>(value)).full;
    break;
  case PhraseStore::INSTRUMENT:
    std::snprintf(buffer, sizeof(buffer), "I%2.2X", static_cast<unsigned>(value));
    text = value == EMPTY_VALUE ? "I--" : buffer;
    break;
  case PhraseStore::COMMAND1:
  case PhraseStore::COMMAND2:
    text = CommandText(value);
    break;
  default:
    // The mask limits the text to four digits, which fits both the buffer and the column.
    std::snprintf(buffer, sizeof(buffer), "%4.4X", static_cast<unsigned>(value & 0xFFFF));
    text = buffer;
    break;
  }
  const bool highlighted = Selection().Contains(column, step);
  SetColor(highlighted ? COLOR_HICOLOR2 : COLOR_FOREGROUND);
  DrawString(kCellColumns[column], ScreenRow(step), text.c_str(),
             TextStyle{static_cast<uint8_t>(highlighted ? 1 : 0)});
}

void PhraseView::DrawView() {
  ClearScreen();
  const ViewContext& context = *GetViewContext();
  char text[64];
  std::snprintf(text, sizeof(text), "Phrase %2.2x", static_cast<unsigned>(Phrase() & 0xFF));
  SetColor(COLOR_FOREGROUND);
  DrawString(0, 0, text, TextStyle{});
  for (int step = 0; step < STEPS_PER_BLOCK; step++) {
    DrawRowLabel(kLabelColumn, ScreenRow(step), step);
    for (int column = 0; column < PhraseStore::kColumnCount; column++) {
      DrawCell(column, step);
    }
  }
  SetColor(COLOR_FOREGROUND);
  const uint32_t instrument = Value(PhraseStore::INSTRUMENT, row_);
  // The top of the screen depends on the column: the instrument's name for a note or instrument,
  // the help for a command or its parameter. The bound leaves the name out when the step has no
  // valid instrument.
  if (column_ <= PhraseStore::INSTRUMENT && instrument < MAX_INSTRUMENT_COUNT) {
    InstrumentBank* bank = context.project->GetInstrumentBank();
    std::snprintf(text, sizeof(text), "I%2.2x: %s", static_cast<unsigned>(instrument),
                  bank->GetInstrument(static_cast<int>(instrument))->GetName());
    DrawString(12, 0, text, TextStyle{});
  } else if (column_ > PhraseStore::INSTRUMENT) {
    const char* const* help = CommandList::GetHelp(Value(PairCommand(column_), row_));
    for (int line = 0; line < CommandList::kHelpLines; line++) {
      DrawString(ViewLayout::kAnchorColumn, line, help[line], TextStyle{});
    }
  }
  DrawMap();
  // ClearScreen removed the play marker as well, so while the player runs it is put back at once;
  // when stopped, the notes are enough.
  if (Player::GetInstance()->IsRunning()) {
    OnPlayerUpdate(PLAYER_TICK, 0);
  } else {
    ChannelNoteInfo notes[SONG_CHANNEL_COUNT];
    PlayerDisplay::ReadChannelNotes(notes);
    DrawNoteDisplay(notes, false, context.songCursorChannel);
  }
  if (!selection_.active && IsParameter(column_)) {
    // Loaded again here because a cut or an edit may have changed the cell since. The field is
    // drawn last, over the text DrawCell put there; during a selection the highlighted cells stand
    // alone.
    PlaceEditField();
    editField_.SetFocus();
    editField_.Draw(GetWindow());
  }
}

void PhraseView::OnPlayerUpdate(PlayerEvent event, unsigned int) {
  const ViewContext& context = *GetViewContext();
  Player* player = Player::GetInstance();
  ChannelNoteInfo notes[SONG_CHANNEL_COUNT];
  PlayerDisplay::ReadChannelNotes(notes);
  DrawNoteDisplay(notes, player->IsRunning(), context.songCursorChannel);

  // markerRow_ is the step marked last, so one cell is erased instead of the whole column. This
  // comes before the test for a stop, so that a stop removes the marker.
  ErasePlayMarker(kMarkerColumn, ScreenRow(markerRow_));
  if (event == PLAYER_STOP) {
    return;
  }
  // The cell of step 0 also carries the live indicator: it is cleared before the marker is
  // drawn, so a marker on step 0 shows.
  ErasePlayMarker(kMarkerColumn, ScreenRow(0));
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    // The first playing channel that is in this phrase gives the marker; others in the same phrase
    // are not shown.
    if (player->IsChannelPlaying(channel) && context.play.phrasePlayed[channel] == Phrase()) {
      const int step =
          std::min(std::max(context.play.phrasePlayStep[channel].load(), 0), kLastStep);
      // The step was read once and clamped, so the position drawn and the one remembered for
      // erasing are the same and lie inside the grid.
      DrawPlayMarker(kMarkerColumn, ScreenRow(step), player->IsChannelMuted(channel));
      markerRow_ = step;
      break;
    }
  }
  if (player->GetSequencerMode() != Player::SM_LIVE) {
    return;
  }
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    // A queued channel counts when the cell it waits for holds the chain shown. The first match is
    // drawn, over a play marker on step 0 if there is one.
    if (player->GetQueueState(channel) != Player::QS_NONE &&
        song_.GetCell(player->GetQueuedRow(channel), channel) == context.currentChain) {
      const char indicator[2] = {PlayerDisplay::LiveIndicator(channel), '\0'};
      SetColor(COLOR_CURSOR);
      DrawString(kMarkerColumn, ScreenRow(0), indicator, TextStyle{});
      break;
    }
  }
}
