// Generated test samples: saw, square, noise burst, 8-bit and stereo variants. Deterministic
// (the noise is a fixed linear congruential sequence), so renders of them can be golden.
#pragma once

#include "ProjectFixtures.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TestSamples {

// Rising saw, period frames long, full 16-bit range.
inline std::vector<int16_t> Saw(int frames, int period) {
  std::vector<int16_t> data(frames);
  for (int i = 0; i < frames; i++) {
    data[i] = static_cast<int16_t>(-32768 + (65535LL * (i % period)) / (period - 1));
  }
  return data;
}

// Square of the given amplitude, period frames long.
inline std::vector<int16_t> Square(int frames, int period, int amplitude) {
  std::vector<int16_t> data(frames);
  for (int i = 0; i < frames; i++) {
    data[i] = static_cast<int16_t>((i % period) < period / 2 ? amplitude : -amplitude);
  }
  return data;
}

// Noise that decays linearly to silence over the burst.
inline std::vector<int16_t> NoiseBurst(int frames, uint32_t seed) {
  std::vector<int16_t> data(frames);
  uint32_t state = seed;
  for (int i = 0; i < frames; i++) {
    state = state * 1664525u + 1013904223u;
    const int32_t noise = static_cast<int32_t>(state >> 16) - 32768;
    data[i] = static_cast<int16_t>(noise * (frames - i) / frames);
  }
  return data;
}

// The same sound at 8-bit resolution, as an 8-bit WAV file decodes to 16 bits.
inline std::vector<int16_t> EightBit(const std::vector<int16_t>& source) {
  std::vector<int16_t> data(source.size());
  for (size_t i = 0; i < source.size(); i++) {
    data[i] = static_cast<int16_t>((source[i] / 256) * 256);
  }
  return data;
}

// Interleaves two mono sounds into stereo frames (first, second).
using fixtures::Stereo;

} // namespace TestSamples
