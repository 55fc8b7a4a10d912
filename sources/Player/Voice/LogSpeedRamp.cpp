// Exponential pitch slide. Render thread, under the mixing lock.
#include "Player/Voice/LogSpeedRamp.h"

#include "Foundation/Q15.h"

#include <algorithm>

// Scales a speed multiplier by a constant factor on each update outside table ticks until the
// target stops it.
void LogSpeedRamp::Trigger(bool tableTick) {
  if (!IsEnabled() || tableTick) {
    return;
  }
  if (factor_ == 0) {
    current_ = target_;
    return;
  }
  if (factor_ > 0x8000) {
    const int32_t next = Q15::Mul(current_, factor_);
    // Rising from 0x8000 by 0xC000 towards 0x10000 gives 0xC000, then the target; the zeroed
    // factor holds it there.
    if (next >= target_) {
      current_ = target_;
      factor_ = 0;
    } else {
      current_ = next;
    }
    return;
  }
  if (current_ > target_) {
    current_ = std::max(Q15::Mul(current_, factor_), target_);
  }
}

void LogSpeedRamp::Apply(SRPRecord& record) const {
  record.speedMultiplier = Q15::Mul(record.speedMultiplier, current_);
}
