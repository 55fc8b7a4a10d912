// A pitch slide that multiplies its Q15 speed multiplier by a constant factor per update
// ("LEGA", "PFIN"). Render thread and the player's tick, under the mixing lock.
#pragma once

#include "Player/Voice/I_SRPUpdater.h"

class LogSpeedRamp : public I_SRPUpdater {
public:
  // target and current are Q15 multipliers; factor is Q15: above 0x8000 rises, at most
  // 0x8000 falls, 0 jumps to the target at the next update.
  void Set(int32_t target, int32_t factor, int32_t current) {
    target_ = target;
    factor_ = factor;
    current_ = current;
  }
  void Trigger(bool tableTick) override;
  void Apply(SRPRecord& record) const override;

  int32_t GetCurrent() const { return current_; }
  int32_t GetTarget() const { return target_; }
  int32_t GetFactor() const { return factor_; }

private:
  int32_t current_ = 0x8000;
  int32_t target_ = 0x8000;
  int32_t factor_ = 0;
};
