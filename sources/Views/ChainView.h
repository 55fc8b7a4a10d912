// The chain view: the 16 rows of one chain, each a phrase number and a transposition. Phrases
// are written, picked up, allocated and cloned here, rows transposed, rectangles copied, cut
// and pasted over; B with a direction moves to the chains above, below and beside in the song
// grid; START plays the chain on the song cursor's channel, which B+R mutes and A+R solos.
// While the song plays it marks the row being played and a queued row.
// Main thread: buttons under the mixing lock, drawing under the grid's mutex.
#pragma once

#include "Model/Song/SongLimits.h"
#include "UI/View.h"
#include "Views/EditKeys.h"

class Song;

class ChainView : public View {
public:
  ChainView(I_ViewWindow& window, ViewContext* viewContext);

  void DrawView() override;
  void OnPlayerUpdate(PlayerEvent event, unsigned int tickCount) override;
  // Drops the selection; the mode stays.
  void OnFocus() override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;

  int GetLastPhrase() const { return lastPhrase_; }

private:
  struct Rect {
    int left, top, right, bottom; // columns 0-1 and rows 0-15, inclusive
  };

  void ProcessNormal(ButtonMask mask);
  void ProcessSelection(ButtonMask mask);
  // START, R+START, R+L, R+LEFT and R+RIGHT; true when the mask was one of them.
  bool ProcessCommon(ButtonMask mask);

  int Chain() const;
  int Row() const;
  int Column() const;
  unsigned char Phrase(int row) const;
  void SetPhrase(int row, unsigned char phrase);
  void SettlePending();
  void TakeOrPut();
  void AllocatePhrase();
  void ClonePhrase();
  // The cell at (column, row) by the delta of a direction on that column.
  void ChangeCell(int column, int row, ButtonMask direction, int verticalStep);
  void MoveCursor(int columns, int rows);
  void MoveSongRow(int rows);
  void MoveChannel(int channels);
  void SoloOrMute(bool solo);

  void StartSelection();
  void EndSelection();
  Rect Selection() const;
  void WidenSelection();
  void Copy(const Rect& rect);
  void Cut(const Rect& rect);
  void Paste();

  void DrawCell(int column, int row);

  Song& song_;
  unsigned char lastPhrase_ = 0;
  bool pending_ = false;
  int pendingRow_ = 0;

  bool selection_ = false;
  int anchorColumn_ = 0;
  int anchorRow_ = 0;
  int savedColumn_ = 0;
  int savedRow_ = 0;
  int clipLeft_ = 0;
  int clipWidth_ = 0; // 0 until the first copy
  int clipHeight_ = 0;
  unsigned char clipPhrases_[STEPS_PER_BLOCK];
  unsigned char clipTransposes_[STEPS_PER_BLOCK];
  EditKeys::HeldMute heldMute_;

  int markerRow_ = 0;
  int indicatorRow_ = 0;
};
