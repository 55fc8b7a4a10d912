#include "Model/Samples/SampleConversion.h"

namespace SampleConversion {

namespace {

constexpr size_t kBlock = 8;

// A little-endian 32-bit word of the file. On a little-endian host this is a plain load.
inline uint32_t Word(const unsigned char* bytes) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t word;
  std::memcpy(&word, bytes, sizeof(word));
  return word;
#else
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
#endif
}

// One 24-bit value in the top three bytes of a word.
inline int16_t FromPcm24(const unsigned char* b) {
  const uint32_t top = static_cast<uint32_t>(b[0]) << 8 | static_cast<uint32_t>(b[1]) << 16 |
                       static_cast<uint32_t>(b[2]) << 24;
  return FromFullScale32(static_cast<int32_t>(top));
}

} // namespace

void Pcm24(const unsigned char* __restrict bytes, int16_t* __restrict out, size_t count) {
  // In two passes over a short stretch: the values are cut out of whole words into full-scale
  // 32-bit values (four values are three words), then rounded by the vectorised loop. Loads
  // of three bytes, three apart, do not vectorise; the split costs less than rounding them
  // one by one.
  constexpr size_t kStretch = 256;
  int32_t full[kStretch];
  size_t i = 0;
  for (; i + kStretch <= count; i += kStretch) {
    for (size_t group = 0; group < kStretch; group += 4) {
      const unsigned char* b = bytes + 3 * (i + group);
      const uint32_t w0 = Word(b), w1 = Word(b + 4), w2 = Word(b + 8);
      full[group] = static_cast<int32_t>(w0 << 8);
      full[group + 1] = static_cast<int32_t>((w0 >> 16 & 0xFF00u) | w1 << 16);
      full[group + 2] = static_cast<int32_t>((w1 >> 8 & 0xFFFF00u) | w2 << 24);
      full[group + 3] = static_cast<int32_t>(w2 & 0xFFFFFF00u);
    }
    for (size_t k = 0; k < kStretch; k += kBlock) {
      for (size_t j = 0; j < kBlock; j++) {
        out[i + k + j] = FromFullScale32(full[k + j]);
      }
    }
  }
  for (; i < count; i++) {
    out[i] = FromPcm24(bytes + 3 * i);
  }
}

void Pcm32(const unsigned char* __restrict bytes, int16_t* __restrict out, size_t count) {
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (size_t k = 0; k < kBlock; k++) {
      out[i + k] = FromFullScale32(static_cast<int32_t>(Word(bytes + 4 * (i + k))));
    }
  }
  for (; i < count; i++) {
    out[i] = FromFullScale32(static_cast<int32_t>(Word(bytes + 4 * i)));
  }
}

void Float32(const unsigned char* __restrict bytes, int16_t* __restrict out, size_t count) {
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (size_t k = 0; k < kBlock; k++) {
      out[i + k] = FromFloat32Bits(Word(bytes + 4 * (i + k)));
    }
  }
  for (; i < count; i++) {
    out[i] = FromFloat32Bits(Word(bytes + 4 * i));
  }
}

void Float64(const unsigned char* __restrict bytes, int16_t* __restrict out, size_t count) {
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (size_t k = 0; k < kBlock; k++) {
      const unsigned char* b = bytes + 8 * (i + k);
      out[i + k] = FromFloat64Bits(Word(b), Word(b + 4));
    }
  }
  for (; i < count; i++) {
    const unsigned char* b = bytes + 8 * i;
    out[i] = FromFloat64Bits(Word(b), Word(b + 4));
  }
}

} // namespace SampleConversion
