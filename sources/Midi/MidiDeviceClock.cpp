// The delay-locked loop over the device's block notices; see the header for threads.
#include "Midi/MidiDeviceClock.h"

#include <cmath>

namespace {
// Loop bandwidth: slow enough to smooth a millisecond of scheduling jitter, fast enough to
// follow a device whose crystal is off by a fraction of a percent within seconds.
constexpr double kBandwidth = 0.2;
// A notice this far from the prediction means the device stopped or stalled: start again.
constexpr double kLostLock = 0.25;
constexpr double kPi = 3.14159265358979323846;
} // namespace

void MidiDeviceClock::Restart(int64_t start, int frames, double now) {
  valid_ = true;
  frame_ = start;
  time_ = now;
  secondsPerFrame_ = 1.0 / kRate;
  const double omega = 2.0 * kPi * kBandwidth * frames / kRate;
  b_ = std::sqrt(2.0) * omega;
  c_ = omega * omega;
  nextFrame_ = start + frames;
  nextTime_ = now + frames * secondsPerFrame_;
}

void MidiDeviceClock::OnBlock(int64_t endFrame, int frames, double now) {
  const int64_t start = endFrame - frames;
  if (frames <= 0) {
    return;
  }
  if (!valid_ || start != nextFrame_) {
    Restart(start, frames, now);
    return;
  }
  const double error = now - nextTime_;
  if (std::fabs(error) > kLostLock) {
    Restart(start, frames, now);
    return;
  }
  frame_ = start;
  time_ = nextTime_ + b_ * error;
  secondsPerFrame_ += c_ * error / frames;
  // A rate beyond a few percent of the nominal one is no sound card: hold the estimate.
  const double nominal = 1.0 / kRate;
  if (secondsPerFrame_ < nominal * 0.95 || secondsPerFrame_ > nominal * 1.05) {
    secondsPerFrame_ = nominal;
  }
  nextFrame_ = endFrame;
  nextTime_ = time_ + frames * secondsPerFrame_;
}

double MidiDeviceClock::TimeOf(int64_t frame) const {
  if (!valid_) {
    return -1.0;
  }
  return time_ + static_cast<double>(frame - frame_) * secondsPerFrame_;
}
