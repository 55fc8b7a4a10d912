// The fixed-point helpers of the whole audio path, the mixing graph's and the voices' alike.
// A Q15 value is scaled by 32768 (0x8000 = 1.0). Products are taken in 64 bits, shifted right
// arithmetically by 15 and cut to their low 32 bits; sums wrap in 32 bits. Inside the path a
// sample is a signed 32-bit value holding a 16-bit sample scaled by 32768. Any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Q15 {

// Unity gain.
constexpr int32_t kOne = 0x8000;

// The largest and smallest path values that still fit 16 bits after the shift by 15.
constexpr int32_t kPathMax = 32767 * 32768;
constexpr int32_t kPathMin = -32768 * 32768;

// Low 32 bits of a 64-bit value, as the audio path keeps them.
constexpr int32_t Low32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// x times the Q15 gain g.
constexpr int32_t Mul(int32_t x, int32_t g) {
  return Low32((static_cast<int64_t>(x) * static_cast<int64_t>(g)) >> 15);
}

// 32-bit sum that wraps instead of overflowing.
constexpr int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t Neg(int32_t a) {
  return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// A path value back to 16 bits the way the device output converts: out-of-range values
// saturate and set clipped; in-range values are shifted right arithmetically by 15.
constexpr int16_t Saturate16(int32_t value, bool& clipped) {
  if (value > kPathMax) {
    clipped = true;
    return 32767;
  }
  if (value < kPathMin) {
    clipped = true;
    return -32768;
  }
  return static_cast<int16_t>(value >> 15);
}

// The same conversion without a clip flag, as the WAV writer makes it: clamp, then shift.
constexpr int16_t Clamp16(int32_t value) {
  if (value > kPathMax) {
    value = kPathMax;
  } else if (value < kPathMin) {
    value = kPathMin;
  }
  return static_cast<int16_t>(value >> 15);
}

// C's truncating float-to-int conversion, made total: values beyond the int range give the
// nearest end of the range and NaN gives 0, where the plain conversion is undefined.
template <class F> inline int32_t Truncate(F value) {
  if (!(value == value)) {
    return 0;
  }
  if (value >= static_cast<F>(2147483648.0)) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value <= static_cast<F>(-2147483648.0)) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);
}

} // namespace Q15
