// The arpeggio of "ARPG": one pitch offset per table tick, cycling through 0, a, b, c, d.
// Render thread and the player's tick, under the mixing lock.
#pragma once

#include "Player/Voice/I_SRPUpdater.h"

class Arp : public I_SRPUpdater {
public:
  // parameter: the command's nibbles a b c d, semitones.
  void Setup(uint16_t parameter);
  void Trigger(bool tableTick) override;
  void Apply(SRPRecord& record) const override;
  // The render of a tick is over: table ticks from now on step the arpeggio.
  void EndTick() { fresh_ = false; }

  int GetPosition() const { return position_; }
  int GetCount() const { return count_; }
  int32_t GetMultiplier() const { return multiplier_; }

private:
  uint8_t offsets_[5] = {0, 0, 0, 0, 0}; // semitones
  int position_ = 0;                     // index into offsets
  int count_ = 0;                        // last index used
  int32_t multiplier_ = 0x8000;          // Q15 speed multiplier of the current entry
  // Set up in the current tick: the first entry comes one table tick after the command, so
  // the table tick of the command's own tick leaves the pitch unshifted.
  bool fresh_ = false;
};
