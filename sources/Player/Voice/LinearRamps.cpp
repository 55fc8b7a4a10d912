// Linear slides of a sample voice. Render thread, under the mixing lock.
#include "Player/Voice/LinearRamps.h"

#include "Foundation/Q15.h"

#include <algorithm>

// Moves a value towards its target by a fixed step on each update that is not a table tick, and
// stops exactly there. The subclasses share this movement and differ in the record field they fold
// the value into.
void LinearRamp::Trigger(bool tableTick) {
  if (!IsEnabled() || tableTick) {
    return;
  }
  if (step_ == 0) {
    current_ = target_;
    return;
  }
  // Summed in 64 bits so that an extreme step cannot wrap past the target.
  const int64_t current = current_;
  // The direction comes from comparing the two values, and the clamp prevents overshoot: from 100
  // to 250 by 100 gives 200, then 250.
  if (current_ < target_) {
    current_ = static_cast<int32_t>(std::min<int64_t>(current + step_, target_));
  } else if (current_ > target_) {
    current_ = static_cast<int32_t>(std::max<int64_t>(current - step_, target_));
  }
}

void VolumeRamp::Apply(SRPRecord& record) const {
  record.volumeOffset = Q15::Add(record.volumeOffset, current_);
}

void Panner::Apply(SRPRecord& record) const {
  record.panOffset = Q15::Add(record.panOffset, current_);
}

void FCRamp::Apply(SRPRecord& record) const {
  record.cutoffOffset = Q15::Add(record.cutoffOffset, current_);
}

void FRRamp::Apply(SRPRecord& record) const {
  record.resonanceOffset = Q15::Add(record.resonanceOffset, current_);
}

void FBMixRamp::Apply(SRPRecord& record) const {
  record.feedbackMixOffset = Q15::Add(record.feedbackMixOffset, current_);
}

void FBTunRamp::Apply(SRPRecord& record) const {
  record.feedbackTuneOffset = Q15::Add(record.feedbackTuneOffset, current_);
}

// Multiplied, not added, so it combines with other pitch updaters; 0x8000 leaves the speed
// unchanged.
void LinSpeedRamp::Apply(SRPRecord& record) const {
  record.speedMultiplier = Q15::Mul(record.speedMultiplier, current_);
}
