// The linear slides of a sample voice: volume, pan, cutoff, resonance, feedback mix and
// feedback tune move their offset by a fixed step per update; the linear pitch slide moves
// a Q15 speed multiplier. They advance on the 101-frame updates, not on table ticks.
#pragma once

#include "Player/Voice/I_SRPUpdater.h"

class LinearRamp : public I_SRPUpdater {
public:
  // Values in the unit of the updater (offset units, or Q15 for the pitch multiplier).
  void Set(int32_t target, int32_t step, int32_t current) {
    target_ = target;
    step_ = step;
    current_ = current;
  }
  void Trigger(bool tableTick) override;

  int32_t GetCurrent() const { return current_; }
  int32_t GetTarget() const { return target_; }
  int32_t GetStep() const { return step_; }

protected:
  int32_t current_ = 0;
  int32_t target_ = 0;
  int32_t step_ = 0;
};

// "VOLM"
class VolumeRamp : public LinearRamp {
public:
  void Apply(SRPRecord& record) const override;
};

// "PAN "
class Panner : public LinearRamp {
public:
  void Apply(SRPRecord& record) const override;
};

// "FCUT"
class FCRamp : public LinearRamp {
public:
  void Apply(SRPRecord& record) const override;
};

// "FRES"
class FRRamp : public LinearRamp {
public:
  void Apply(SRPRecord& record) const override;
};

// "FBMX"
class FBMixRamp : public LinearRamp {
public:
  void Apply(SRPRecord& record) const override;
};

// "FBTN"
class FBTunRamp : public LinearRamp {
public:
  void Apply(SRPRecord& record) const override;
};

// "PTCH": current is a Q15 speed multiplier.
class LinSpeedRamp : public LinearRamp {
public:
  void Apply(SRPRecord& record) const override;
};
