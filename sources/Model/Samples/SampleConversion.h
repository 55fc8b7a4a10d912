// Conversion of the WAV reader's wider sample formats to the engine's signed 16-bit samples,
// once, when a file is loaded (main thread).
//
// The rule, for every format: the nearest 16-bit value, ties away from zero.
// - Integer PCM is taken as a fraction of its full scale: a 24-bit value v becomes v / 256, a
//   32-bit value v becomes v / 65536, rounded by the rule. Only the largest values round up to
//   32768, which is held at 32767.
// - Floating point is clamped to [-1, 1] first, then scaled by 32768 (so -1.0 is -32768, the
//   scale at which a 16-bit file converted to float by any tool reads back exactly) and
//   rounded by the rule; +1.0 and above give 32767. NaN gives 0.
// The input is the file's little-endian bytes. The per-value functions below have no branch
// and no floating-point comparison (which the compiler will not turn into vector selects), so
// the loops over them vectorise; the loops work in blocks of 8 values so that they do at the
// compiler's cheapest vectorising level too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace SampleConversion {

// A full-scale 32-bit value (a 24-bit value sits in its top three bytes): the nearest of
// value / 65536, ties away from zero, at most 32767.
inline int16_t FromFullScale32(int32_t value) {
  // value = high x 65536 + low with low in 0..65535, so the quotient is high + low / 65536.
  // Above a half it rounds up; at exactly a half it rounds up for a positive value and stays
  // for a negative one: away from zero both times.
  const int32_t high = value >> 16;
  const int32_t low = value & 0xFFFF;
  const int32_t threshold = 0x7FFF - (value >> 31); // 32767, or 32768 when negative
  const int32_t rounded = high + (low > threshold ? 1 : 0);
  return static_cast<int16_t>(rounded > 32767 ? 32767 : rounded);
}

// The rounding of a value strictly inside (-32768, 32768), in its own precision: the
// truncation, then one step away from zero when the rest is a half or more. The rest and its
// double are exact, and truncating the double gives -1, 0 or 1 without a comparison. From
// 32767.5 up the result is 32768, held at 32767.
template <typename Real> inline int32_t RoundScaled(Real scaled) {
  const int32_t truncated = static_cast<int32_t>(scaled);
  const Real rest = scaled - static_cast<Real>(truncated);
  const int32_t rounded = truncated + static_cast<int32_t>(rest + rest);
  return rounded > 32767 ? 32767 : rounded;
}

// A 32-bit float given by its bit pattern.
inline int16_t FromFloat32Bits(uint32_t bits) {
  const uint32_t magnitude = bits & 0x7FFFFFFFu;
  // All ones where the value is NaN, or where |value| >= 1 (infinities and NaN included).
  const int32_t nan = -static_cast<int32_t>(magnitude > 0x7F800000u);
  const int32_t full = -static_cast<int32_t>(magnitude >= 0x3F800000u);
  // Values outside (-1, 1) are replaced by 0 before the arithmetic, which then never sees a
  // value that does not fit.
  const uint32_t inside = bits & ~static_cast<uint32_t>(full);
  float value;
  std::memcpy(&value, &inside, sizeof(value));
  const int32_t rounded = RoundScaled(value * 32768.0f);
  const int32_t edge = 32767 ^ (static_cast<int32_t>(bits) >> 31); // 32767 or -32768
  return static_cast<int16_t>(((rounded & ~full) | (edge & full)) & ~nan);
}

// A 64-bit float given by the low and high words of its bit pattern.
inline int16_t FromFloat64Bits(uint32_t low, uint32_t high) {
  const uint32_t magnitude = high & 0x7FFFFFFFu;
  const int32_t nan = -static_cast<int32_t>((magnitude | (low != 0 ? 1u : 0u)) > 0x7FF00000u);
  const int32_t full = -static_cast<int32_t>(magnitude >= 0x3FF00000u);
  const uint64_t keep = ~static_cast<uint32_t>(full);
  const uint64_t inside = (static_cast<uint64_t>(high) << 32 | low) & (keep << 32 | keep);
  double value;
  std::memcpy(&value, &inside, sizeof(value));
  const int32_t rounded = RoundScaled(value * 32768.0);
  const int32_t edge = 32767 ^ (static_cast<int32_t>(high) >> 31);
  return static_cast<int16_t>(((rounded & ~full) | (edge & full)) & ~nan);
}

inline int16_t FromFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return FromFloat32Bits(bits);
}

inline int16_t FromFloat(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return FromFloat64Bits(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

// Each converts count values from bytes (3, 4, 4 and 8 bytes a value) into out; the two do
// not overlap.
void Pcm24(const unsigned char* bytes, int16_t* out, size_t count);
void Pcm32(const unsigned char* bytes, int16_t* out, size_t count);
void Float32(const unsigned char* bytes, int16_t* out, size_t count);
void Float64(const unsigned char* bytes, int16_t* out, size_t count);

} // namespace SampleConversion
