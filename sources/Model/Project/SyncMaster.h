// The musical clock: tempo, the tick within the current sixteenth (six ticks each), the
// table ratio and the length of a tick in output frames. Advanced by the sequencer on the
// render thread under the mixing lock; the tempo is also set from the main thread when the
// player is initialised. Every field is a single word.
#pragma once

#include "Foundation/T_Singleton.h"

class SyncMaster : public T_Singleton<SyncMaster> {
public:
  static constexpr int kDefaultOutputRate = 44100;

  // frames per tick = 110250 / bpm at 44100 Hz, (rate × 2.5) / bpm otherwise, in float.
  void SetTempo(int bpm);
  int GetTempo() const { return tempo_; }

  // Ratios below 1 (only a damaged save file holds them) are taken as 1: the ratio divides
  // the tick number.
  void SetTableRatio(int ratio);
  int GetTableRatio() const { return tableRatio_; }

  // The rate of the audio output; the output sets it when it opens a device at a rate other
  // than 44100 Hz. Takes effect at the next SetTempo.
  void SetOutputRate(int rate);
  int GetOutputRate() const { return outputRate_; }

  void Reset();
  void NextTick();
  bool IsFirstTick() const { return tick_ == 0; }
  bool IsTableTick() const { return tick_ % tableRatio_ == 0; }
  int GetTick() const { return tick_; }

  // Output frames per tick and per table tick; the output carries the fraction over.
  float GetFramesPerTick() const { return framesPerTick_; }
  float GetFramesPerTableTick() const { return framesPerTableTick_; }
  int GetSixteenthCount() const { return sixteenthCount_; }

private:
  friend class T_Singleton<SyncMaster>;
  SyncMaster();

  int tempo_ = 138;
  int tick_ = 0;
  int tableRatio_ = 1;
  int sixteenthCount_ = 0;
  int outputRate_ = kDefaultOutputRate;
  float framesPerTick_ = 0.0f;
  float framesPerTableTick_ = 0.0f;
};
