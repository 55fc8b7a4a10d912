// The song view: the grid of 256 rows by 8 channels whose cells name chains, 22 rows on
// screen. Chains are written, picked up, allocated and cloned here; blocks of cells are cut
// (pulling the rest of their channels up), copied and inserted; the sequencer switches
// between song and live mode and channels are started, stopped and queued; channels are
// muted and soloed. While the song plays it shows the play markers, the live queue markers
// and a status column (clip, buffer level, battery, play time), redrawing only those cells.
// Main thread: buttons under the mixing lock, drawing under the grid's mutex.
#pragma once

#include "Model/Song/SongLimits.h"
#include "Views/EditingView.h"
#include "Views/StatusColumn.h"

#include <string>
#include <vector>

class Song;

class SongView : public EditingView {
public:
  SongView(I_ViewWindow& window, ViewContext* viewContext, const std::string& projectName);

  void DrawView() override;
  void OnPlayerUpdate(PlayerEvent event, unsigned int tickCount) override;
  // Drops the selection.
  void OnFocus() override;
  // A press without A first marks the chain last changed with A+direction used.
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;

  int GetLastChain() const { return lastChain_; }
  bool HasSelection() const override { return selection_.active; }

private:
  void ProcessNormal(ButtonMask mask) override;
  void ProcessSelection(ButtonMask mask) override;
  // The start, stop and queue buttons over a channel range (START, B+START, R+START, L+START)
  // and the view moves (R+direction); true when the mask was one of them.
  bool ProcessCommon(ButtonMask mask, int first, int last);

  int Row() const;
  int Channel() const;
  unsigned char Cell() const;
  void SetCell(unsigned char chain);
  void SettlePending();
  void TakeOrPut();
  // A new chain, or a copy of the cell's chain, into the cell.
  void Allocate() override;
  void Clone() override;
  void ChangeCell(int delta);
  void JumpBlock(int direction);

  void StartSelection() override;
  void EndSelection(bool restoreCursor);
  // Channels and absolute song rows.
  EditKeys::Rect Selection() const;
  void WidenSelection();
  void Copy(const EditKeys::Rect& rect);
  // Copies, then pulls the cells below the rectangle up over it in its channels.
  void Cut(const EditKeys::Rect& rect);
  void Paste();

  void DrawTitle();
  void DrawCell(int channel, int screenRow);
  void DrawPlayState(PlayerEvent event);
  void DrawStatus(PlayerEvent event);

  Song& song_;
  std::string projectName_;
  unsigned char lastChain_ = 0;
  // The cell last changed with A+direction, marked used at the next press without A.
  bool pending_ = false;
  int pendingRow_ = 0;
  int pendingChannel_ = 0;

  // Columns are channels, rows absolute song rows.
  EditKeys::GridSelection selection_;
  // The scroll offset when the selection began.
  int savedOffset_ = 0;
  int clipWidth_ = 0;
  int clipHeight_ = 0;
  std::vector<unsigned char> clipboard_; // clipHeight_ rows of clipWidth_ cells

  int markerRow_[SONG_CHANNEL_COUNT] = {};
  int indicatorRow_[SONG_CHANNEL_COUNT] = {};
  StatusColumn status_;
  // The sixteenth whose play state was drawn last, and the one the buffer level was read at.
  int drawnSixteenth_ = -1;
  int levelSixteenth_ = -1;
  int bufferLevel_ = 0;
};
