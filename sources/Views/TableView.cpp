// The table view; threads as the header says.
#include "Views/TableView.h"

#include "Audio/PlayerMixer.h"
#include "Foundation/FourCC.h"
#include "Model/Tables/TableHolder.h"
#include "Player/CommandList.h"
#include "Player/Player.h"
#include "Views/EditKeys.h"
#include "Views/PlayerDisplay.h"
#include "Views/ViewContext.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Edits a table in place and shows where the player stands in it. ProcessButtonMask routes each
// press by mode to ProcessNormal or ProcessSelection, and their helpers reach cells through the
// references that Command and Parameter return. Parameter digits are edited in edit_, a copy of
// the cell under the cursor, so every change of cell or table has to end in MoveCursor, which
// reloads it. DrawView repaints everything, while OnPlayerUpdate moves only the play markers and
// refreshes the notes.
constexpr uint32_t kEmptyCommand = FourCC("----");
constexpr int kFirstRow = 4;
// Screen columns of the six cursor columns; each play marker stands just left of its
// pair's command.
constexpr int kCellColumn[TableView::kColumns] = {10, 15, 20, 25, 30, 35};
constexpr int kHelpColumn = 10;

} // namespace

// The field works on edit_, which is declared before it and so already exists here. Its starting
// position is provisional: MoveCursor places it over the cell being edited.
TableView::TableView(I_ViewWindow& window, ViewContext* viewContext)
    : View(window, viewContext), lastCommand_(kEmptyCommand), edit_("edit", 0, 0),
      editField_(std::make_unique<UIBigHexVarField>(ScreenPoint{kCellColumn[1], kFirstRow}, edit_,
                                                    4, "%4.4X", 0, 0xFFFF, 16, true)) {}

// Clamps the index in the shared view context itself, not a local copy, so code that reads
// currentTable after this call sees a number within range.
Table& TableView::Current() const {
  ViewContext& context = *GetViewContext();
  context.currentTable = std::clamp(context.currentTable, 0, TABLE_COUNT - 1);
  return TableHolder::GetInstance()->GetTableData(context.currentTable);
}

// Either column of a pair names the same command: columns 2 and 3 both give 1 and so cmd2. The
// result is a reference into the table, so assigning to it edits the table directly.
uint32_t& TableView::Command(Table& table, int column, int row) {
  switch (column / 2) {
  case 0:
    return table.cmd1[row];
  case 1:
    return table.cmd2[row];
  default:
    return table.cmd3[row];
  }
}

unsigned short& TableView::Parameter(Table& table, int column, int row) {
  switch (column / 2) {
  case 0:
    return table.param1[row];
  case 1:
    return table.param2[row];
  default:
    return table.param3[row];
  }
}

void TableView::OnFocus() {
  selection_ = false;
  SetMode(MODE_NORMAL);
  std::fill(std::begin(markerRows_), std::end(markerRows_), 0);
  // A move by nothing clamps the cursor again and reloads edit_ from the table that is now
  // current.
  MoveCursor(0, 0);
  SetDirty();
}

void TableView::GetCursor(ViewCursor& cursor) const {
  cursor.values[0] = row_;
  cursor.values[1] = column_;
}

void TableView::SetCursor(const ViewCursor& cursor) {
  row_ = cursor.values[0];
  column_ = cursor.values[1];
  MoveCursor(0, 0);
}

// The cursor stops at the edges instead of wrapping. The reload of edit_ matters even when the
// position stays the same: with a stale copy, the next digit edit would write another cell's value
// into this one.
void TableView::MoveCursor(int columns, int rows) {
  column_ = std::clamp(column_ + columns, 0, kColumns - 1);
  row_ = std::clamp(row_ + rows, 0, kRows - 1);
  if (!IsCommandColumn(column_)) {
    editField_->SetPosition(ScreenPoint{kCellColumn[column_], kFirstRow + row_});
    edit_.SetInt(Parameter(Current(), column_, row_));
  }
  SetDirty();
}

void TableView::MoveAndStart(ButtonMask mask) {
  EditKeys::ForEachStep(mask, [this](int columns, int rows) { MoveCursor(columns, rows); });
  if ((mask & BUTTON_START) != 0) {
    Play(false);
  }
}

void TableView::Play(bool fromLastStart) {
  Player::GetInstance()->OnStartButton(Player::PM_PHRASE, GetViewContext()->StartPoint(),
                                       fromLastStart);
}

void TableView::ChangeCell(ButtonMask direction) {
  Table& table = Current();
  if (IsCommandColumn(column_)) {
    uint32_t& command = Command(table, column_, row_);
    // The last branch takes whatever is not RIGHT, LEFT or UP, so the caller must pass one
    // direction at a time.
    command = direction == BUTTON_RIGHT  ? CommandList::NextCommand(command)
              : direction == BUTTON_LEFT ? CommandList::PreviousCommand(command)
              : direction == BUTTON_UP   ? CommandList::NextCommandGroup(command)
                                         : CommandList::PreviousCommandGroup(command);
    lastCommand_ = command;
  } else {
    // LEFT and RIGHT move to the next digit, UP and DOWN change the digit.
    editField_->ProcessArrow(direction);
    // The field changes only edit_, so the result is copied back into the table after each arrow.
    Parameter(table, column_, row_) = static_cast<unsigned short>(edit_.GetInt());
  }
  SetDirty();
}

void TableView::TakeOrPut() {
  if (!IsCommandColumn(column_)) {
    return;
  }
  uint32_t& command = Command(Current(), column_, row_);
  // lastCommand_ starts out as the empty command, so until a command has been picked up or
  // changed, putting it leaves the cell empty.
  if (command == kEmptyCommand) {
    command = lastCommand_;
    SetDirty();
  } else {
    lastCommand_ = command;
  }
}

void TableView::SwitchTable(int delta) {
  ViewContext& context = *GetViewContext();
  // The remainder of a negative number is negative in C++, hence the added count and second
  // remainder: from table 5 a step of -16 gives -11, then 117.
  context.currentTable = ((context.currentTable + delta) % TABLE_COUNT + TABLE_COUNT) % TABLE_COUNT;
  MoveCursor(0, 0);
}

void TableView::Normalise(int& left, int& top, int& right, int& bottom) const {
  left = std::min(anchorColumn_, column_);
  right = std::max(anchorColumn_, column_);
  top = std::min(anchorRow_, row_);
  bottom = std::max(anchorRow_, row_);
}

void TableView::Copy() {
  int left, top, right, bottom;
  Normalise(left, top, right, bottom);
  // The anchor becomes the top left corner because Cut clears from there, whichever way the
  // selection was drawn.
  anchorColumn_ = left;
  anchorRow_ = top;
  clipColumn_ = left;
  clipWidth_ = right - left + 1;
  clipHeight_ = bottom - top + 1;
  Table& table = Current();
  for (int j = 0; j < clipHeight_; j++) {
    // All three pairs are copied whole, whatever columns are selected; clipColumn_ and clipWidth_
    // decide which of them Paste writes. Rows are packed from 0, so table rows 5 to 7 land in
    // clipboard rows 0 to 2.
    for (int column = 0; column < kColumns; column += 2) {
      Command(clipboard_, column, j) = Command(table, column, top + j);
      Parameter(clipboard_, column, j) = Parameter(table, column, top + j);
    }
  }
  MoveCursor(0, 0);
}

void TableView::EndSelection() {
  selection_ = false;
  SetMode(MODE_NORMAL);
  column_ = savedColumn_;
  row_ = savedRow_;
  MoveCursor(0, 0);
  SetDirty();
}

void TableView::Cut() {
  // Has to come first: besides filling the clipboard it sets the anchor and the clip size that
  // bound the loops below.
  Copy();
  Table& table = Current();
  for (int row = anchorRow_; row < anchorRow_ + clipHeight_; row++) {
    for (int column = anchorColumn_; column < anchorColumn_ + clipWidth_; column++) {
      if (IsCommandColumn(column)) {
        Command(table, column, row) = kEmptyCommand;
      } else {
        Parameter(table, column, row) = 0;
      }
    }
  }
  // Comes after the clearing, so that the reload of edit_ sees the cleared cell.
  EndSelection();
}

// Cells go back into the columns they were copied from; only the row follows the cursor. With
// nothing copied yet, width and height are 0, so no cell is written and the cursor stays.
void TableView::Paste() {
  Table& table = Current();
  for (int column = clipColumn_; column < clipColumn_ + clipWidth_; column++) {
    for (int j = 0; j < clipHeight_; j++) {
      // Rows past the end continue at the top: four rows pasted at row 14 fill 14, 15, 0 and 1.
      const int row = (row_ + j) % kRows;
      if (IsCommandColumn(column)) {
        Command(table, column, row) = Command(clipboard_, column, j);
      } else {
        Parameter(table, column, row) = Parameter(clipboard_, column, j);
      }
    }
  }
  // The cursor lands just below the block, so repeated pastes follow one another. The wrap is
  // worked out here because MoveCursor clamps: from row 14 with four rows the target is 2, a move
  // of -12.
  const int target = (row_ + clipHeight_) % kRows;
  MoveCursor(0, target - row_);
  SetDirty();
}

void TableView::StartSelection() {
  selection_ = true;
  anchorColumn_ = column_;
  anchorRow_ = row_;
  savedColumn_ = static_cast<uint8_t>(column_);
  savedRow_ = static_cast<uint8_t>(row_);
}

// Makes a selection of one cell, or of two for a command, and cuts it at once. The column step
// cannot leave the grid, as the last command column is 4, and EndSelection puts the cursor back.
void TableView::QuickCut() {
  StartSelection();
  if (IsCommandColumn(column_)) {
    // The command with its parameter.
    column_++;
  }
  Cut();
}

// The first call stretches the selection to all columns, and a call on a full-width selection
// stretches it to all rows. The cursor stays on its own side of the anchor: with the anchor in
// column 3 and the cursor in 1, they become 5 and 0.
void TableView::Widen() {
  int left, top, right, bottom;
  Normalise(left, top, right, bottom);
  if (left == 0 && right == kColumns - 1) {
    if (row_ < anchorRow_) {
      row_ = 0;
      anchorRow_ = kRows - 1;
    } else {
      anchorRow_ = 0;
      row_ = kRows - 1;
    }
  } else if (column_ < anchorColumn_) {
    column_ = 0;
    anchorColumn_ = kColumns - 1;
  } else {
    anchorColumn_ = 0;
    column_ = kColumns - 1;
  }
  MoveCursor(0, 0);
  SetDirty();
}

void TableView::ProcessButtonMask(ButtonMask mask, bool pressed) {
  if (!pressed) {
    return;
  }
  if (GetMode() == MODE_SELECTION) {
    ProcessSelection(mask);
  } else {
    ProcessNormal(mask);
  }
}

void TableView::ProcessNormal(ButtonMask mask) {
  using EditKeys::Has;
  using EditKeys::Only;
  // B is tested before A and A before R, and each branch returns, so a press holding several of
  // them is handled by the first alone.
  if ((mask & BUTTON_B) != 0) {
    EditKeys::ForEachDirection(mask, [this](ButtonMask direction) {
      SwitchTable(EditKeys::DirectionDelta(direction, 16));
    });
    if (Has(mask, BUTTON_B | BUTTON_A)) {
      QuickCut();
    } else if (Has(mask, BUTTON_B | BUTTON_L)) {
      // Only the mode changes here. ProcessSelection sets the anchor at the next press, before
      // that press can move the cursor.
      SetMode(MODE_SELECTION);
    }
    return;
  }
  if ((mask & BUTTON_A) != 0) {
    EditKeys::ForEachDirection(mask, [this](ButtonMask direction) { ChangeCell(direction); });
    if (Only(mask, BUTTON_A)) {
      TakeOrPut();
    } else if (Has(mask, BUTTON_A | BUTTON_L)) {
      Paste();
    }
    return;
  }
  if ((mask & BUTTON_R) != 0) {
    if (Has(mask, BUTTON_R | BUTTON_UP)) {
      SwitchView(GetViewType() == VIEW_TABLE ? VIEW_PHRASE : VIEW_INSTRUMENT);
    } else if (Has(mask, BUTTON_R | BUTTON_LEFT)) {
      if (GetViewType() == VIEW_TABLE2) {
        SwitchView(VIEW_TABLE);
      }
    } else if (Has(mask, BUTTON_R | BUTTON_RIGHT)) {
      if (GetViewType() == VIEW_TABLE) {
        SwitchView(VIEW_TABLE2);
      }
    } else if (Has(mask, BUTTON_R | BUTTON_START)) {
      Play(true);
    }
    return;
  }
  MoveAndStart(mask);
}

void TableView::ProcessSelection(ButtonMask mask) {
  using EditKeys::Has;
  if (!selection_) {
    StartSelection();
    SetDirty();
  }
  // The combinations with L are tested before plain B and plain A, whose tests would match them
  // too.
  if (Has(mask, BUTTON_B | BUTTON_L)) {
    Widen();
  } else if ((mask & BUTTON_B) != 0) {
    Copy();
    EndSelection();
  } else if (Has(mask, BUTTON_A | BUTTON_L)) {
    Cut();
  } else if ((mask & BUTTON_A) != 0) {
    // Nothing: A edits only outside a selection.
  } else if (Has(mask, BUTTON_R | BUTTON_UP)) {
    SwitchView(VIEW_PHRASE);
  } else if (Has(mask, BUTTON_R | BUTTON_START)) {
    Play(true);
  } else if ((mask & (BUTTON_L | BUTTON_R)) == 0) {
    // L alone, and R with anything else, do nothing.
    MoveAndStart(mask);
  }
}

void TableView::DrawView() {
  ClearScreen();
  SetColor(COLOR_FOREGROUND);
  const ViewContext& context = *GetViewContext();
  // Fetched before the title is printed, so the number shown is the clamped one.
  Table& table = Current();
  char text[32];
  std::snprintf(text, sizeof(text), "Table %2.2x", static_cast<unsigned>(context.currentTable));
  DrawString(0, 0, text, TextStyle{});
  for (int row = 0; row < kRows; row++) {
    DrawRowLabel(kCellColumn[0] - 3, kFirstRow + row, row);
  }

  // Without a selection the rectangle is the cursor's own cell, so one test below lights both
  // cases.
  int left = column_, top = row_, right = column_, bottom = row_;
  if (selection_) {
    Normalise(left, top, right, bottom);
  }
  for (int column = 0; column < kColumns; column++) {
    for (int row = 0; row < kRows; row++) {
      if (IsCommandColumn(column)) {
        const uint32_t command = Command(table, column, row);
        std::snprintf(text, sizeof(text), "%s", FourCCText(command).c_str());
        // Comparing pairs instead of columns keeps the command's help on screen while the cursor
        // is on its parameter.
        if (row == row_ && column / 2 == column_ / 2) {
          const char* const* help = CommandList::GetHelp(command);
          SetColor(COLOR_FOREGROUND);
          for (int line = 0; line < CommandList::kHelpLines; line++) {
            DrawString(kHelpColumn, line, help[line], TextStyle{});
          }
        }
      } else {
        std::snprintf(text, sizeof(text), "%4.4X",
                      static_cast<unsigned>(Parameter(table, column, row)));
      }
      const bool lit = column >= left && column <= right && row >= top && row <= bottom;
      SetColor(lit ? COLOR_HICOLOR2 : COLOR_FOREGROUND);
      DrawString(kCellColumn[column], kFirstRow + row, text,
                 TextStyle{static_cast<uint8_t>(lit ? 1 : 0)});
    }
  }
  // Drawn after the grid, so that the field covers the plain cell text. In selection mode it is
  // left out and the lit cell stays visible.
  if (GetMode() != MODE_SELECTION && !IsCommandColumn(column_)) {
    editField_->SetFocus();
    editField_->Draw(GetWindow(), 0);
  }
  DrawMap();
  DrawNotes();
  // Clearing the screen removed the play markers, so they are put back at once instead of at the
  // next player event.
  if (Player::GetInstance()->IsRunning()) {
    OnPlayerUpdate(PLAYER_TICK, 0);
  }
}

void TableView::OnPlayerUpdate(PlayerEvent, unsigned int) {
  for (int pair = 0; pair < 3; pair++) {
    // The old markers go first, using the remembered rows before they are overwritten. If the
    // channel plays another table, none are drawn again.
    ErasePlayMarker(kCellColumn[2 * pair] - 1, kFirstRow + markerRows_[pair]);
  }
  const ViewContext& context = *GetViewContext();
  const int channel = std::clamp(context.songCursorChannel, 0, SONG_CHANNEL_COUNT - 1);
  // The table player's record is written by the ticks: read whole, between two of them.
  int table;
  int shown[3];
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  mixer->Lock();
  const TablePlayback& playback = Player::GetInstance()->GetTablePlayback(channel);
  table = playback.GetTableNumber();
  for (int pair = 0; pair < 3; pair++) {
    shown[pair] = playback.GetShownPosition(pair);
  }
  mixer->Unlock();
  if (table == context.currentTable) {
    for (int pair = 0; pair < 3; pair++) {
      // The mask keeps the row within 0 to 15, inside the grid and the table.
      markerRows_[pair] = static_cast<uint8_t>(shown[pair] & 0xF);
      DrawPlayMarker(kCellColumn[2 * pair] - 1, kFirstRow + markerRows_[pair], false);
    }
  }
  DrawNotes();
}

void TableView::DrawNotes() {
  ChannelNoteInfo notes[SONG_CHANNEL_COUNT];
  PlayerDisplay::ReadChannelNotes(notes);
  DrawNoteDisplay(notes, Player::GetInstance()->IsRunning(), GetViewContext()->songCursorChannel);
}
