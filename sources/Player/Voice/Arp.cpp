// Arpeggio updater. Render thread and the player's tick, under the mixing lock.
#include "Player/Voice/Arp.h"

#include "Foundation/Q15.h"

#include <cmath>

// Turns four semitone nibbles into a speed multiplier that changes per table tick. Setup starts at
// the unshifted entry, Trigger steps and wraps, and Apply multiplies the result into the record.
void Arp::Setup(uint16_t parameter) {
  offsets_[0] = 0;
  offsets_[1] = static_cast<uint8_t>((parameter >> 12) & 0xF);
  offsets_[2] = static_cast<uint8_t>((parameter >> 8) & 0xF);
  offsets_[3] = static_cast<uint8_t>((parameter >> 4) & 0xF);
  offsets_[4] = static_cast<uint8_t>(parameter & 0xF);
  // The last nonzero nibble ends the cycle, and zeros before it stay: 0x3700 cycles through 0, 3,
  // 7, but 0x0070 through 0, 0, 0, 7.
  if (offsets_[4] != 0) {
    count_ = 4;
  } else if (offsets_[3] != 0) {
    count_ = 3;
  } else if (offsets_[2] != 0) {
    count_ = 2;
  } else if (offsets_[1] != 0) {
    count_ = 1;
  } else {
    count_ = 0;
  }
  position_ = 0;
  multiplier_ = 0x8000;
  fresh_ = true;
}

void Arp::Trigger(bool tableTick) {
  if (!tableTick || !IsEnabled() || count_ <= 0 || fresh_) {
    return;
  }
  position_++;
  if (position_ > count_) {
    position_ = 0;
  }
  multiplier_ = Q15::Truncate(exp2(offsets_[position_] / 12.0) * 32768);
}

void Arp::Apply(SRPRecord& record) const {
  record.speedMultiplier = Q15::Mul(record.speedMultiplier, multiplier_);
}
