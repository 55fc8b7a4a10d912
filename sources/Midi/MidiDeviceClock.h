// The sound device's clock as the MIDI service sees it: after every block handed to the
// device, the frame count reached and the time it happened; in between, the time at which
// any frame of the device's stream goes to the device. The block notices arrive with the
// scheduling jitter of the device's thread, so a delay-locked loop smooths them: it follows
// the device's true rate and phase without passing the jitter on to the MIDI timing. Sound
// device's thread only.
#pragma once

#include <cstdint>

class MidiDeviceClock {
public:
  // Frames per second of the device's stream.
  static constexpr double kRate = 44100.0;

  void Reset() { valid_ = false; }
  // A block of `frames` frames, ending at device frame endFrame, went to the device at `now`
  // (seconds of the steady clock).
  void OnBlock(int64_t endFrame, int frames, double now);
  bool IsValid() const { return valid_; }
  // When the device frame goes to the device, in seconds of the steady clock; negative
  // before the first block.
  double TimeOf(int64_t frame) const;
  // Seconds per device frame as the loop measures it.
  double SecondsPerFrame() const { return secondsPerFrame_; }

private:
  void Restart(int64_t start, int frames, double now);

  bool valid_ = false;
  // The first frame of the last block and the filtered time at which it went out.
  int64_t frame_ = 0;
  double time_ = 0.0;
  // The frame and the predicted time of the next block.
  int64_t nextFrame_ = 0;
  double nextTime_ = 0.0;
  double secondsPerFrame_ = 1.0 / kRate;
  // Loop coefficients for the block length of the last restart.
  double b_ = 0.0;
  double c_ = 0.0;
};
