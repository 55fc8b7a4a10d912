// Per-sample parameter updaters: the slides, pitch ramps and the arpeggio that commands set up
// inside a sample voice. Each voice owns ten; the render advances the enabled ones on table
// ticks and every 101 output frames and folds their values into a parameter record.
// Render thread (Trigger, Apply) and the player's tick (set-up), both under the mixing lock.
#pragma once

#include <cstdint>

// What the enabled updaters add up to; offsets are in the unit of the voice value they move.
struct SRPRecord {
  int32_t volumeOffset = 0;         // volume units ("volume" x 32768)
  int32_t speedMultiplier = 0x8000; // Q15
  int32_t cutoffOffset = 0;         // Q15
  int32_t resonanceOffset = 0;      // Q15
  int32_t panOffset = 0;            // pan units ("pan" x 32768)
  int32_t feedbackMixOffset = 0;    // Q15
  int32_t feedbackTuneOffset = 0;   // Q15
};

class I_SRPUpdater {
public:
  virtual ~I_SRPUpdater() = default;
  // Advances the updater; tableTick tells whether the current tick is a table tick.
  virtual void Trigger(bool tableTick) = 0;
  // Folds the current value into the record.
  virtual void Apply(SRPRecord& record) const = 0;

  bool IsEnabled() const { return enabled_ != 0; }
  void SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }

protected:
  uint8_t enabled_ = 0;
};
