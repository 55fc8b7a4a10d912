// The phrase view: the 16 steps of one phrase, each a note, an instrument and two commands
// with their parameters. Music is written here: notes and instruments are put, picked up and
// changed, commands stepped through the command table with their help shown, parameters
// edited digit by digit; instruments and tables are allocated and cloned from the step under
// the cursor; rectangles are copied, cut and pasted (wrapping inside the phrase); B with a
// direction moves to the neighbouring phrases of the chain and of the other channels; START
// plays the phrase. While the song plays it marks the step being played.
// Main thread: buttons under the mixing lock, drawing under the grid's mutex.
#pragma once

#include "Foundation/Variables/Variable.h"
#include "Model/Song/PhraseStore.h"
#include "Model/Song/SongLimits.h"
#include "UI/Fields/UIBigHexVarField.h"
#include "Views/EditingView.h"

#include <cstdint>

class Song;

class PhraseView : public EditingView {
public:
  PhraseView(I_ViewWindow& window, ViewContext* viewContext);

  void DrawView() override;
  void OnPlayerUpdate(PlayerEvent event, unsigned int tickCount) override;
  // Normal mode, no selection, the cursor clamped and the parameter editor in place.
  void OnFocus() override;
  // The cursor's step and column, kept with each undo step.
  void GetCursor(ViewCursor& cursor) const override;
  void SetCursor(const ViewCursor& cursor) override;

  int GetLastNote() const { return lastNote_; }
  int GetLastInstrument() const { return lastInstrument_; }

private:
  void ProcessNormal(ButtonMask mask) override;
  void ProcessSelection(ButtonMask mask) override;
  bool HasSelection() const override { return selection_.active; }
  // START, R+START, R+L, R+LEFT, R+RIGHT (and in normal mode R+UP, R+DOWN); true when the
  // mask was one of them.
  bool ProcessCommon(ButtonMask mask, bool normal);

  int Phrase() const;
  uint32_t Value(int column, int step) const;
  void SetValue(int column, int step, uint32_t value);
  // The command column of the cursor's pair holds "TABL".
  bool PairIsTable() const;
  void TakeOrPut();
  // On the instrument column a new instrument, or a copy of the step's, into the step; on
  // the parameter of "TABL" a new table, or a copy of the one named.
  void Allocate() override;
  void Clone() override;
  void ChangeCell(ButtonMask direction, int column, int step);
  void MoveCursor(int columns, int rows);
  // The parameter editor follows the cursor onto a parameter cell and takes its value.
  void PlaceEditField();
  void MoveChannel(int channels);
  void MoveChainRow(int rows);

  void StartSelection() override;
  void EndSelection();
  // Columns 0-5 and steps 0-15.
  EditKeys::Rect Selection() const;
  void WidenSelection();
  void Copy(const EditKeys::Rect& rect);
  void Cut(const EditKeys::Rect& rect);
  void Paste();

  void DrawCell(int column, int step);

  Song& song_;
  int row_ = 0;
  int column_ = 0;
  int lastNote_ = 60;
  int lastInstrument_ = 0;
  uint32_t lastCommand_ = EMPTY_COMMAND;
  int lastParameter_ = 0;
  int markerRow_ = 0;
  Variable edit_;
  UIBigHexVarField editField_;

  EditKeys::GridSelection selection_;
  int clipLeft_ = 0;
  int clipTop_ = 0;
  int clipWidth_ = 0; // 0 until the first copy
  int clipHeight_ = 0;
  uint32_t clipboard_[STEPS_PER_BLOCK][PhraseStore::kColumnCount] = {};
};
