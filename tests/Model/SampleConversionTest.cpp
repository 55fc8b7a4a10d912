// The conversion of wider samples to 16 bits against its definition: the nearest value, ties
// away from zero, computed here in wider arithmetic; every 24-bit value, and the edges and a
// spread of values of the other formats, through the loops at lengths that end inside and
// outside their blocks.
#include "Model/Samples/SampleConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// The definition: value / divisor to the nearest integer, ties away from zero, clamped.
int16_t Nearest(long double value) {
  long double rounded = std::round(value); // halves away from zero
  if (rounded > 32767) {
    return 32767;
  }
  if (rounded < -32768) {
    return -32768;
  }
  return static_cast<int16_t>(rounded);
}

int16_t FloatDefinition(long double value) {
  if (std::isnan(value)) {
    return 0;
  }
  long double clamped = value < -1 ? -1 : value > 1 ? 1 : value;
  return Nearest(clamped * 32768);
}

// Runs a loop over the encoded values with guard values after the output, and checks both.
template <typename Encode, typename Expect>
void CheckLoop(void (*loop)(const unsigned char*, int16_t*, size_t), size_t width, size_t count,
               Encode encode, Expect expect, const char* name) {
  std::vector<unsigned char> bytes(count * width);
  for (size_t i = 0; i < count; i++) {
    encode(i, bytes.data() + i * width);
  }
  std::vector<int16_t> out(count + 4, 0x5A5A);
  loop(bytes.data(), out.data(), count);
  for (size_t i = 0; i < count; i++) {
    // One assertion per value would be most of the run time over millions of values.
    if (out[i] != expect(i)) {
      ASSERT_EQ(out[i], expect(i)) << name << " value " << i << " of " << count;
    }
  }
  for (size_t i = count; i < out.size(); i++) {
    ASSERT_EQ(out[i], 0x5A5A) << name << ": written past the end, count " << count;
  }
}

void Put(unsigned char* at, uint64_t bits, size_t width) {
  for (size_t i = 0; i < width; i++) {
    at[i] = static_cast<unsigned char>(bits >> (8 * i));
  }
}

} // namespace

TEST(SampleConversion, EveryTwentyFourBitValueRoundsByTheRule) {
  // All of them in one run, then runs that end inside a stretch or a block, from the top
  // values.
  for (size_t count :
       {size_t{1} << 24, size_t{1}, size_t{5}, size_t{20}, size_t{261}, size_t{1000}}) {
    auto value = [&](size_t i) {
      return static_cast<int32_t>(i + (size_t{1} << 24) - count) - 0x800000;
    };
    CheckLoop(
        SampleConversion::Pcm24, 3, count,
        [&](size_t i, unsigned char* at) { Put(at, static_cast<uint32_t>(value(i)), 3); },
        [&](size_t i) { return Nearest(static_cast<long double>(value(i)) / 256); }, "24-bit");
  }
}

TEST(SampleConversion, ThirtyTwoBitAndFloatValuesRoundByTheRule) {
  std::mt19937 random(1234);
  // Edges first (ties either side of zero, the extremes), then random values.
  std::vector<int32_t> integers = {
      INT32_MIN, INT32_MAX, 0,       -1,      1,        0x8000,     -0x8000,    0x7FFF,     -0x7FFF,
      0x8001,    -0x8001,   0x17FFF, 0x18000, -0x18000, 0x7FFF8000, 0x7FFF7FFF, -0x7FFF8000};
  while (integers.size() < 100000) {
    integers.push_back(static_cast<int32_t>(random()));
  }
  const float nanF = std::numeric_limits<float>::quiet_NaN();
  const float infF = std::numeric_limits<float>::infinity();
  std::vector<float> floats = {0.0f,
                               -0.0f,
                               1.0f,
                               -1.0f,
                               2.0f,
                               -2.0f,
                               infF,
                               -infF,
                               nanF,
                               0.5f / 32768,
                               -0.5f / 32768,
                               1.5f / 32768,
                               -1.5f / 32768,
                               std::nextafter(0.5f / 32768, 0.0f),
                               32767.5f / 32768,
                               std::nextafter(1.0f, 0.0f),
                               std::nextafter(-1.0f, 0.0f),
                               std::numeric_limits<float>::denorm_min(),
                               1e-30f};
  std::uniform_real_distribution<float> spread(-1.2f, 1.2f);
  while (floats.size() < 100000) {
    // Values on the half steps too, where the ties are.
    float v = spread(random);
    floats.push_back(floats.size() % 2 == 0 ? v : std::round(v * 65536) / 65536);
  }
  std::vector<double> doubles(floats.begin(), floats.end());
  doubles.push_back(std::nextafter(0.5 / 32768, 0.0));
  doubles.push_back(std::nextafter(-0.5 / 32768, 0.0));
  doubles.push_back(std::numeric_limits<double>::denorm_min());
  doubles.push_back(1e300);
  doubles.push_back(-std::numeric_limits<double>::quiet_NaN());

  // Lengths that end inside a block and on one, and the whole lists.
  for (size_t count :
       {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{17}, integers.size()}) {
    CheckLoop(
        SampleConversion::Pcm32, 4, count,
        [&](size_t i, unsigned char* at) { Put(at, static_cast<uint32_t>(integers[i]), 4); },
        [&](size_t i) { return Nearest(static_cast<long double>(integers[i]) / 65536); }, "32-bit");
    CheckLoop(
        SampleConversion::Float32, 4, count,
        [&](size_t i, unsigned char* at) {
          uint32_t bits;
          std::memcpy(&bits, &floats[i], 4);
          Put(at, bits, 4);
        },
        [&](size_t i) { return FloatDefinition(floats[i]); }, "float");
  }
  for (size_t count : {size_t{3}, size_t{8}, size_t{13}, doubles.size()}) {
    size_t first = doubles.size() - count; // the edge values at the end of the list too
    CheckLoop(
        SampleConversion::Float64, 8, count,
        [&](size_t i, unsigned char* at) {
          uint64_t bits;
          std::memcpy(&bits, &doubles[first + i], 8);
          Put(at, bits, 8);
        },
        [&](size_t i) { return FloatDefinition(doubles[first + i]); }, "double");
  }
}
