// The chain view: the 16 rows of one chain, each a phrase number and a transposition. Phrases
// are written, picked up, allocated and cloned here, rows transposed, rectangles copied, cut
// and pasted over; B with a direction moves to the chains above, below and beside in the song
// grid; START plays the chain on the song cursor's channel, which B+R mutes and A+R solos.
// While the song plays it marks the row being played and a queued row.
// Main thread: buttons under the mixing lock, drawing under the grid's mutex.
#pragma once

#include "Model/Song/SongLimits.h"
#include "Views/EditingView.h"

class Song;

class ChainView : public EditingView {
public:
  ChainView(I_ViewWindow& window, ViewContext* viewContext);

  void DrawView() override;
  void OnPlayerUpdate(PlayerEvent event, unsigned int tickCount) override;
  // Drops the selection; the mode stays.
  void OnFocus() override;

  int GetLastPhrase() const { return lastPhrase_; }

private:
  void ProcessNormal(ButtonMask mask) override;
  void ProcessSelection(ButtonMask mask) override;
  bool HasSelection() const override { return selection_.active; }
  // START, R+START, R+L, R+LEFT and R+RIGHT; true when the mask was one of them.
  bool ProcessCommon(ButtonMask mask);

  int Chain() const;
  int Row() const;
  int Column() const;
  unsigned char Phrase(int row) const;
  void SetPhrase(int row, unsigned char phrase);
  void SettlePending();
  void TakeOrPut();
  // A new phrase, or a copy of the row's phrase, into the row.
  void Allocate() override;
  void Clone() override;
  // The cell at (column, row) by the delta of a direction on that column.
  void ChangeCell(int column, int row, ButtonMask direction, int verticalStep);
  void MoveCursor(int columns, int rows);
  void MoveSongRow(int rows);
  void MoveChannel(int channels);

  void StartSelection() override;
  void EndSelection();
  // Columns 0-1 and rows 0-15.
  EditKeys::Rect Selection() const;
  void WidenSelection();
  void Copy(const EditKeys::Rect& rect);
  void Cut(const EditKeys::Rect& rect);
  void Paste();

  void DrawCell(int column, int row);

  Song& song_;
  unsigned char lastPhrase_ = 0;
  bool pending_ = false;
  int pendingRow_ = 0;

  EditKeys::GridSelection selection_;
  int clipLeft_ = 0;
  int clipWidth_ = 0; // 0 until the first copy
  int clipHeight_ = 0;
  unsigned char clipPhrases_[STEPS_PER_BLOCK];
  unsigned char clipTransposes_[STEPS_PER_BLOCK];

  int markerRow_ = 0;
  int indicatorRow_ = 0;
};
