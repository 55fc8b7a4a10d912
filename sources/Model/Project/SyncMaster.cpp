#include "Model/Project/SyncMaster.h"

SyncMaster::SyncMaster() { SetTempo(tempo_); }

void SyncMaster::SetTempo(int bpm) {
  tempo_ = bpm;
  if (bpm <= 0) {
    // Only a damaged save file holds such a tempo; it has no tick length, so the last one
    // stays rather than a division by zero or a negative length.
    return;
  }
  if (outputRate_ == kDefaultOutputRate) {
    framesPerTick_ = 110250.0f / static_cast<float>(bpm);
  } else {
    framesPerTick_ = static_cast<float>(outputRate_) * 2.5f / static_cast<float>(bpm);
  }
  framesPerTableTick_ = static_cast<float>(tableRatio_) * framesPerTick_;
}

void SyncMaster::SetTableRatio(int ratio) {
  tableRatio_ = ratio < 1 ? 1 : ratio;
  framesPerTableTick_ = static_cast<float>(tableRatio_) * framesPerTick_;
}

void SyncMaster::SetOutputRate(int rate) {
  if (rate > 0) {
    outputRate_ = rate;
  }
}

void SyncMaster::Reset() {
  tick_ = 0;
  sixteenthCount_ = 0;
}

void SyncMaster::NextTick() {
  tick_ = (tick_ + 1) % 6;
  if (tick_ == 0) {
    sixteenthCount_++;
  }
}
