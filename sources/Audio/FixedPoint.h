// Fixed-point helpers of the audio path. Inside the mixing graph a sample is a signed 32-bit
// value holding a 16-bit sample scaled by 32768; gains are Q15 (0x8000 = 1.0). Any thread.
#pragma once

#include <cstdint>

// The largest and smallest graph values that still fit 16 bits after the shift by 15.
constexpr int32_t kGraphMax = 32767 * 32768;
constexpr int32_t kGraphMin = -32768 * 32768;

// Q15 unity gain.
constexpr int32_t kUnityGain = 0x8000;

// value × gain taken in 64 bits, shifted right arithmetically by 15, low 32 bits kept.
inline int32_t MultiplyQ15(int32_t value, int32_t gain) {
  return static_cast<int32_t>(
      static_cast<uint32_t>((static_cast<int64_t>(value) * static_cast<int64_t>(gain)) >> 15));
}

// A graph value to a 16-bit sample the way the device output converts: out-of-range values
// saturate and raise clipped; in-range values are shifted right arithmetically by 15.
inline int16_t SaturateTo16(int32_t value, bool& clipped) {
  if (value > kGraphMax) {
    clipped = true;
    return 32767;
  }
  if (value < kGraphMin) {
    clipped = true;
    return -32768;
  }
  return static_cast<int16_t>(value >> 15);
}

// The same conversion without a clip flag, as the WAV writer does it: clamp, then shift.
inline int16_t ClampTo16(int32_t value) {
  if (value > kGraphMax) {
    value = kGraphMax;
  } else if (value < kGraphMin) {
    value = kGraphMin;
  }
  return static_cast<int16_t>(value >> 15);
}

// One input of a scaled sum: graph values and the Q15 gain they are taken at.
struct ScaledSource {
  const int32_t* values;
  int32_t gain;
};

// out[i] = the wrapping 32-bit sum, over the sources, of MultiplyQ15(values[i], gain), for every
// i below count. Each source is scaled and cut to 32 bits on its own, exactly as a node that
// applies its volume and is then added to its parent's sum; a source at unity gain adds its
// values unchanged. A source may be out itself (each value is read before the same index is
// written); sources must not otherwise overlap out.
void SumScaled(int32_t* out, const ScaledSource* sources, int sourceCount, int count);

// The same sum one value at a time, without vector instructions: the reference that the
// vector form is tested against, and the form used where no vector form is built.
void SumScaledPlain(int32_t* out, const ScaledSource* sources, int sourceCount, int count);

// Converts one tick of 2 × frameCount graph values to 16 bits. Interleaved output is
// L, R, L, R …; planar output puts the frameCount left samples first, then the right ones.
// Without sound the first frameCount × 2 samples become zero. Returns whether any sample
// saturated.
bool ConvertTickTo16(const int32_t* mix, int frameCount, bool hasSound, bool interleaved,
                     int16_t* out);
