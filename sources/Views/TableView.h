// The table view: the view context's current table (0x00-0x7F), 16 rows of three command and
// parameter pairs, in six cursor columns (command 1, parameter 1, ... parameter 3). A with a
// direction steps a command through the command list (by one, or by groups with UP and DOWN)
// or edits a parameter one hexadecimal digit at a time; A alone puts the last command into
// an empty command cell or picks up the command under the cursor. B with a direction steps
// through the tables; B+L starts a selection that B copies and A+L cuts; B+A cuts the cell
// (a command with its parameter); A+L pastes. While a table plays on the song cursor's
// channel, each pair shows the row it is on. One view serves both ways in: from the phrase
// view (VIEW_TABLE) and from the instrument view (VIEW_TABLE2), which decides only where R
// with a direction leads and which letter the view map marks.
//
// Main thread: buttons under the mixing lock, drawing under the grid's mutex.
#pragma once

#include "Foundation/Variables/Variable.h"
#include "Model/Tables/Table.h"
#include "UI/Fields/UIBigHexVarField.h"
#include "UI/View.h"

#include <cstdint>
#include <memory>

class TableView : public View {
public:
  enum Mode { MODE_NORMAL = 0, MODE_SELECTION = 3 };
  static constexpr int kColumns = 6;
  static constexpr int kRows = TABLE_STEPS;

  TableView(I_ViewWindow& window, ViewContext* viewContext);

  void DrawView() override;
  void OnPlayerUpdate(PlayerEvent event, unsigned int tickCount) override;
  // Ends any selection, puts the markers back on row 0 and loads the cursor's parameter.
  void OnFocus() override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;
  // The cursor's row and column, for the undo journal.
  void GetCursor(ViewCursor& cursor) const override;
  void SetCursor(const ViewCursor& cursor) override;

  int GetCursorRow() const { return row_; }
  int GetCursorColumn() const { return column_; }
  uint32_t GetLastCommand() const { return lastCommand_; }
  bool HasSelection() const { return selection_; }

private:
  Table& Current() const;
  // The command or parameter cell of a cursor column (0-5) in a row of a table.
  static uint32_t& Command(Table& table, int column, int row);
  static unsigned short& Parameter(Table& table, int column, int row);
  static bool IsCommandColumn(int column) { return column % 2 == 0; }

  void ProcessNormal(ButtonMask mask);
  void ProcessSelection(ButtonMask mask);
  void MoveCursor(int columns, int rows);
  // Plain directions move the cursor, then START plays.
  void MoveAndStart(ButtonMask mask);
  void Play(bool fromLastStart);
  // A command steps through the command list (by groups with UP and DOWN); a parameter
  // takes the direction in its edit field.
  void ChangeCell(ButtonMask direction);
  void TakeOrPut();
  void SwitchTable(int delta);
  // The rectangle between anchor and cursor, corners included.
  void Normalise(int& left, int& top, int& right, int& bottom) const;
  void Copy();
  void Cut();
  void Paste();
  void QuickCut();
  void Widen();
  // The selection begins at the cursor.
  void StartSelection();
  // The selection ends and the cursor goes back to where it began.
  void EndSelection();
  void DrawNotes();

  int row_ = 0;
  int column_ = 0;
  uint32_t lastCommand_;
  // The parameter under the cursor, edited through the edit field.
  Variable edit_;
  std::unique_ptr<UIBigHexVarField> editField_;
  bool selection_ = false;
  // The fixed corner of the selection (after a copy its top left corner).
  int anchorColumn_ = 0;
  int anchorRow_ = 0;
  // The columns the clipboard holds: from its left column, clipWidth_ of them. Kept apart from
  // the anchor, which a later selection moves.
  int clipColumn_ = 0;
  int clipWidth_ = 0;
  int clipHeight_ = 0;
  Table clipboard_;
  uint8_t savedColumn_ = 0;
  uint8_t savedRow_ = 0;
  // The row each pair's play marker was last drawn on.
  uint8_t markerRows_[3] = {0, 0, 0};
};
