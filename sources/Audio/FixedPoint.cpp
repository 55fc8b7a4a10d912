// Scaled sums of the mixing graph and the conversion of a rendered tick to 16 bits; render
// thread.
//
// On x86-64 both use SSE2, which every x86-64 processor has. The vector forms compute the same
// integers as the per-value definitions in the header, bit for bit:
// - Q15 products with gains from 0 to 32767 (every bus volume up to 100 %): with x = h x 2^16
//   + l, h the signed high half and l the unsigned low half of the value,
//     (x x g) >> 15 = 2 x h x g + ((l x 2g) >> 16)
//   exactly, since 2 x h x g is a whole number; h x g is one signed 16 x 16-bit multiply-add
//   and (l x 2g) >> 16 one unsigned 16 x 16-bit high product (2g fits 16 bits). Both parts
//   are summed over the sources on their own and the first doubled once per value; in
//   wrapping 32-bit arithmetic that is the sum of the products cut to 32 bits one by one.
//   Sources at unity are added as they are.
// - Q15 products with larger gains: SSE2 multiplies only unsigned 32-bit lanes into 64 bits. With
// the value
//   biased to unsigned, x + 2^31, and a gain g from 0 to 2^31 - 1, the unsigned product
//   (x + 2^31) x g is the exact 64-bit product, and
//     (x x g) >> 15 = (((x + 2^31) x g) >> 15) - (g << 16)
//   holds exactly, because 2^31 x g is a multiple of 2^15. The low 32 bits of the 64-bit
//   results are summed and the constant sum of the g << 16 is taken off once per value.
//   Negative gains (no volume the program sets) take the per-value path.
// - Saturation: shifting right by 15 and packing with signed saturation gives the clamped
//   sample for every 32-bit value. A value clips when it lies outside
//   [-32768 x 32768, 32767 x 32768], which is (value - 2^30) > -2^15 in wrapping 32-bit
//   arithmetic: one addition and one compare per four values.
//
// On ARM with NEON (every 64-bit ARM processor) the same sums and the conversion use NEON:
// - Q15 products with gains from -32767 to 32767: the high half of the doubled product of x
//   and g << 16, one saturating doubling multiply-high per four values, is 2 x x x g x 2^16 /
//   2^32 rounded down, which is (x x g) >> 15 exactly; it cannot saturate, since g << 16 is
//   never -2^31. Other gains but unity take the widening multiply, the 64-bit products
//   shifted right by 15 and narrowed to their low 32 bits. Unity sources are added as they
//   are; mono sources are scaled once per frame and then spread to both sides.
// - Saturation: shifting right by 15 and narrowing with signed saturation, the clip flag from
//   the largest and smallest value of the tick.
#include "Audio/FixedPoint.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace {

// Sources summed in one pass; more are folded into the output and summed on from there.
constexpr int kSourcesPerPass = 16;

#if defined(__SSE2__)

// Adds the four biased products of x (four graph values) and the gain to the sums of the even
// lanes (0 and 2) and of the odd lanes (1 and 3), each kept in the low half of a 64-bit lane.
inline void Accumulate(__m128i x, __m128i gain, __m128i& even, __m128i& odd) {
  const __m128i biased = _mm_xor_si128(x, _mm_set1_epi32(INT32_MIN));
  const __m128i high = _mm_shuffle_epi32(biased, _MM_SHUFFLE(3, 3, 1, 1));
  even = _mm_add_epi64(even, _mm_srli_epi64(_mm_mul_epu32(biased, gain), 15));
  odd = _mm_add_epi64(odd, _mm_srli_epi64(_mm_mul_epu32(high, gain), 15));
}

// The four sums back in lane order, less the bias of the sources.
inline __m128i Combine(__m128i even, __m128i odd, __m128i bias) {
  const __m128i low = _mm_set_epi32(0, -1, 0, -1);
  const __m128i joined = _mm_or_si128(_mm_and_si128(even, low), _mm_slli_epi64(odd, 32));
  return _mm_sub_epi32(joined, bias);
}

inline __m128i Load(const int32_t* values) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
}

inline void Store(int32_t* values, __m128i x) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(values), x);
}

// Sums sourceCount (at most kSourcesPerPass, gains not negative) sources; returns the number
// of values done, a multiple of 4; the rest is left to the per-value form.
int SumScaledVector(int32_t* out, const ScaledSource* sources, int sourceCount, int count) {
  __m128i gains[kSourcesPerPass];
  const int32_t* values[kSourcesPerPass];
  uint32_t bias = 0;
  for (int k = 0; k < sourceCount; k++) {
    gains[k] = _mm_set1_epi32(sources[k].gain);
    values[k] = sources[k].values;
    bias += static_cast<uint32_t>(sources[k].gain) << 16;
  }
  const __m128i biasVector = _mm_set1_epi32(static_cast<int32_t>(bias));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i even0 = _mm_setzero_si128(), odd0 = _mm_setzero_si128();
    __m128i even1 = _mm_setzero_si128(), odd1 = _mm_setzero_si128();
    __m128i even2 = _mm_setzero_si128(), odd2 = _mm_setzero_si128();
    __m128i even3 = _mm_setzero_si128(), odd3 = _mm_setzero_si128();
    for (int k = 0; k < sourceCount; k++) {
      const int32_t* v = values[k] + i;
      const __m128i gain = gains[k];
      Accumulate(Load(v), gain, even0, odd0);
      Accumulate(Load(v + 4), gain, even1, odd1);
      Accumulate(Load(v + 8), gain, even2, odd2);
      Accumulate(Load(v + 12), gain, even3, odd3);
    }
    Store(out + i, Combine(even0, odd0, biasVector));
    Store(out + i + 4, Combine(even1, odd1, biasVector));
    Store(out + i + 8, Combine(even2, odd2, biasVector));
    Store(out + i + 12, Combine(even3, odd3, biasVector));
  }
  for (; i + 4 <= count; i += 4) {
    __m128i even = _mm_setzero_si128(), odd = _mm_setzero_si128();
    for (int k = 0; k < sourceCount; k++) {
      Accumulate(Load(values[k] + i), gains[k], even, odd);
    }
    Store(out + i, Combine(even, odd, biasVector));
  }
  return i;
}

// A gain for SumScaledSmallGains: the multiplier of the high halves (g in the upper 16 bits of
// each lane) and of the low halves (2g in the lower 16 bits).
struct HalfGains {
  __m128i high;
  __m128i low;
};

bool IsSmallGain(int32_t gain) {
  return gain >= 0 && gain <= Q15::kOne;
}

// Sums of unity sources by their numbers, known when compiled, so that every source costs one
// addition per four values: M mono sources, once per frame and then spread to both sides, and
// S stereo ones, into the first count values of out (a multiple of 8), from the last values
// back. Every buffer starts on 16 bytes, so each load is an operand of its addition.
template <int M, int S>
void SumUnity(int32_t* out, const int32_t* const* mono, const int32_t* const* stereo, int count) {
  const int32_t* m[M > 0 ? M : 1];
  const int32_t* st[S > 0 ? S : 1];
  for (int k = 0; k < M; k++) {
    m[k] = mono[k];
  }
  for (int k = 0; k < S; k++) {
    st[k] = stereo[k];
  }
  for (int frame = count / 2 - 4; frame >= 0; frame -= 4) {
    __m128i sum0 = _mm_setzero_si128();
    __m128i sum1 = _mm_setzero_si128();
#pragma GCC unroll 16
    for (int k = 0; k < S; k++) {
      sum0 = _mm_add_epi32(sum0, _mm_load_si128(reinterpret_cast<const __m128i*>(st[k] + 2 * frame)));
      sum1 = _mm_add_epi32(sum1, _mm_load_si128(reinterpret_cast<const __m128i*>(st[k] + 2 * frame + 4)));
    }
    if (M > 0) {
      __m128i both = _mm_load_si128(reinterpret_cast<const __m128i*>(m[0] + frame));
#pragma GCC unroll 16
      for (int k = 1; k < M; k++) {
        both = _mm_add_epi32(both, _mm_load_si128(reinterpret_cast<const __m128i*>(m[k] + frame)));
      }
      sum0 = _mm_add_epi32(sum0, _mm_shuffle_epi32(both, _MM_SHUFFLE(1, 1, 0, 0)));
      sum1 = _mm_add_epi32(sum1, _mm_shuffle_epi32(both, _MM_SHUFFLE(3, 3, 2, 2)));
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(out + 2 * frame), sum0);
    _mm_store_si128(reinterpret_cast<__m128i*>(out + 2 * frame + 4), sum1);
  }
}

bool Aligned(const void* pointer) {
  return (reinterpret_cast<uintptr_t>(pointer) & 15) == 0;
}

// Up to this many unity sources of each kind have a SumUnity of their own.
constexpr int kUnityKernelSources = 10;

using UnityKernel = void (*)(int32_t*, const int32_t* const*, const int32_t* const*, int);

template <int M, size_t... S>
constexpr std::array<UnityKernel, sizeof...(S)> UnityRow(std::index_sequence<S...>) {
  return {&SumUnity<M, static_cast<int>(S)>...};
}

template <size_t... M>
constexpr std::array<std::array<UnityKernel, kUnityKernelSources + 1>, sizeof...(M)>
UnityTable(std::index_sequence<M...>) {
  return {UnityRow<static_cast<int>(M)>(std::make_index_sequence<kUnityKernelSources + 1>())...};
}

constexpr auto kUnityKernels = UnityTable(std::make_index_sequence<kUnityKernelSources + 1>());

// Sums sourceCount (at most kSourcesPerPass) sources whose gains lie from 0 to 32768, the mono
// ones at unity, into the first count values of out (a multiple of 8), from the last values
// back. Unity sources are added as they are, mono ones once per frame and then spread to both
// sides.
void SumScaledSmallGains(int32_t* out, const ScaledSource* sources, int sourceCount, int count) {
  HalfGains gains[kSourcesPerPass];
  const int32_t* scaled[kSourcesPerPass];
  const int32_t* unity[kSourcesPerPass];
  const int32_t* mono[kSourcesPerPass];
  int scaledCount = 0;
  int unityCount = 0;
  int monoCount = 0;
  for (int k = 0; k < sourceCount; k++) {
    const int32_t gain = sources[k].gain;
    if (sources[k].mono) {
      mono[monoCount++] = sources[k].values;
    } else if (gain == Q15::kOne) {
      unity[unityCount++] = sources[k].values;
    } else {
      gains[scaledCount] = HalfGains{_mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(gain) << 16)),
                                     _mm_set1_epi32(2 * gain)};
      scaled[scaledCount++] = sources[k].values;
    }
  }
  bool aligned = Aligned(out);
  for (int k = 0; k < monoCount; k++) {
    aligned = aligned && Aligned(mono[k]);
  }
  for (int k = 0; k < unityCount; k++) {
    aligned = aligned && Aligned(unity[k]);
  }
  if (aligned && scaledCount == 0 && monoCount <= kUnityKernelSources &&
      unityCount <= kUnityKernelSources) {
    kUnityKernels[monoCount][unityCount](out, mono, unity, count);
    return;
  }
  for (int i = count - 8; i >= 0; i -= 8) {
    __m128i sum0 = _mm_setzero_si128();
    __m128i sum1 = _mm_setzero_si128();
    for (int k = 0; k < unityCount; k++) {
      sum0 = _mm_add_epi32(sum0, Load(unity[k] + i));
      sum1 = _mm_add_epi32(sum1, Load(unity[k] + i + 4));
    }
    if (monoCount > 0) {
      __m128i both = _mm_setzero_si128();
      for (int k = 0; k < monoCount; k++) {
        both = _mm_add_epi32(both, Load(mono[k] + i / 2));
      }
      sum0 = _mm_add_epi32(sum0, _mm_shuffle_epi32(both, _MM_SHUFFLE(1, 1, 0, 0)));
      sum1 = _mm_add_epi32(sum1, _mm_shuffle_epi32(both, _MM_SHUFFLE(3, 3, 2, 2)));
    }
    __m128i high0 = _mm_setzero_si128(), high1 = _mm_setzero_si128();
    for (int k = 0; k < scaledCount; k++) {
      const __m128i a = Load(scaled[k] + i);
      const __m128i b = Load(scaled[k] + i + 4);
      high0 = _mm_add_epi32(high0, _mm_madd_epi16(a, gains[k].high));
      high1 = _mm_add_epi32(high1, _mm_madd_epi16(b, gains[k].high));
      sum0 = _mm_add_epi32(sum0, _mm_mulhi_epu16(a, gains[k].low));
      sum1 = _mm_add_epi32(sum1, _mm_mulhi_epu16(b, gains[k].low));
    }
    Store(out + i, _mm_add_epi32(sum0, _mm_add_epi32(high0, high0)));
    Store(out + i + 4, _mm_add_epi32(sum1, _mm_add_epi32(high1, high1)));
  }
}

#endif

#if defined(__ARM_NEON)

// x times a gain that is no lane gain (nor unity), in 64 bits, shifted and cut to 32 bits.
inline int32x4_t MulWide(int32x4_t x, int32x2_t gain) {
  const int32x2_t low = vshrn_n_s64(vmull_s32(vget_low_s32(x), gain), 15);
  const int32x2_t high = vshrn_n_s64(vmull_s32(vget_high_s32(x), gain), 15);
  return vcombine_s32(low, high);
}

// Sources of one kind (stereo or mono) sorted by how their gain is taken.
struct NeonSources {
  const int32_t* unity[kSourcesPerPass];
  const int32_t* lane[kSourcesPerPass];
  int32x4_t laneGain[kSourcesPerPass];
  const int32_t* wide[kSourcesPerPass];
  int32x2_t wideGain[kSourcesPerPass];
  int unityCount = 0;
  int laneCount = 0;
  int wideCount = 0;

  void Add(const int32_t* values, int32_t gain) {
    if (gain == Q15::kOne) {
      unity[unityCount++] = values;
    } else if (gain >= -32767 && gain <= 32767) {
      lane[laneCount] = values;
      laneGain[laneCount++] = vdupq_n_s32(static_cast<int32_t>(static_cast<uint32_t>(gain) << 16));
    } else {
      wide[wideCount] = values;
      wideGain[wideCount++] = vdup_n_s32(gain);
    }
  }

  bool Empty() const { return unityCount + laneCount + wideCount == 0; }

  // The wrapping sum of the sources' scaled values at index i to i + 3.
  int32x4_t Sum(int i) const {
    int32x4_t sum = vdupq_n_s32(0);
    for (int k = 0; k < unityCount; k++) {
      sum = vaddq_s32(sum, vld1q_s32(unity[k] + i));
    }
    for (int k = 0; k < laneCount; k++) {
      sum = vaddq_s32(sum, vqdmulhq_s32(vld1q_s32(lane[k] + i), laneGain[k]));
    }
    for (int k = 0; k < wideCount; k++) {
      sum = vaddq_s32(sum, MulWide(vld1q_s32(wide[k] + i), wideGain[k]));
    }
    return sum;
  }
};

// Sums sourceCount (at most kSourcesPerPass) sources into the first count values of out (a
// multiple of 8), from the last values back, so that a mono source that is out itself is read
// before its values are written over.
void SumScaledNeon(int32_t* out, const ScaledSource* sources, int sourceCount, int count) {
  NeonSources stereo;
  NeonSources mono;
  for (int k = 0; k < sourceCount; k++) {
    (sources[k].mono ? mono : stereo).Add(sources[k].values, sources[k].gain);
  }
  for (int i = count - 8; i >= 0; i -= 8) {
    int32x4_t first = stereo.Sum(i);
    int32x4_t second = stereo.Sum(i + 4);
    if (!mono.Empty()) {
      const int32x4_t frames = mono.Sum(i / 2);
      const int32x4x2_t spread = vzipq_s32(frames, frames);
      first = vaddq_s32(first, spread.val[0]);
      second = vaddq_s32(second, spread.val[1]);
    }
    vst1q_s32(out + i, first);
    vst1q_s32(out + i + 4, second);
  }
}

#endif

// From the last value back, so that a mono source that is out itself is read before its
// values are written over (value i reads value i / 2).
void SumScaledFrom(int32_t* out, const ScaledSource* sources, int sourceCount, int begin,
                   int count) {
  for (int i = count - 1; i >= begin; i--) {
    uint32_t sum = 0;
    for (int k = 0; k < sourceCount; k++) {
      const int32_t value = sources[k].mono ? sources[k].values[i / 2] : sources[k].values[i];
      const int32_t gain = sources[k].gain;
      sum += static_cast<uint32_t>(gain == Q15::kOne ? value : Q15::Mul(value, gain));
    }
    out[i] = static_cast<int32_t>(sum);
  }
}

} // namespace

void SumScaledPlain(int32_t* out, const ScaledSource* sources, int sourceCount, int count) {
  SumScaledFrom(out, sources, sourceCount, 0, count);
}

void SumScaled(int32_t* out, const ScaledSource* sources, int sourceCount, int count) {
  if (sourceCount <= 0) {
    if (count > 0) {
      std::memset(out, 0, static_cast<size_t>(count) * sizeof(int32_t));
    }
    return;
  }
  if (sourceCount > kSourcesPerPass) {
    // The first ones are summed into out, which then enters the rest at unity.
    SumScaled(out, sources, kSourcesPerPass, count);
    ScaledSource rest[kSourcesPerPass];
    int remaining = sourceCount - kSourcesPerPass;
    const ScaledSource* next = sources + kSourcesPerPass;
    while (remaining > 0) {
      const int take = remaining < kSourcesPerPass - 1 ? remaining : kSourcesPerPass - 1;
      rest[0] = ScaledSource{out, Q15::kOne};
      for (int k = 0; k < take; k++) {
        rest[k + 1] = next[k];
      }
      SumScaled(out, rest, take + 1, count);
      next += take;
      remaining -= take;
    }
    return;
  }
  int done = 0;
#if defined(__SSE2__)
  bool vectorGains = true;
  bool smallGains = true;
  for (int k = 0; k < sourceCount; k++) {
    vectorGains = vectorGains && sources[k].gain >= 0 && !sources[k].mono;
    smallGains = smallGains && IsSmallGain(sources[k].gain) &&
                 (!sources[k].mono || sources[k].gain == Q15::kOne);
  }
  if (smallGains) {
    // The values past the last multiple of 8 first: the kernel writes below them.
    const int aligned = count & ~7;
    SumScaledFrom(out, sources, sourceCount, aligned, count);
    SumScaledSmallGains(out, sources, sourceCount, aligned);
    return;
  }
  if (vectorGains) {
    done = SumScaledVector(out, sources, sourceCount, count);
  }
#elif defined(__ARM_NEON)
  // The values past the last multiple of 8 first: the vector form writes below them.
  const int aligned = count & ~7;
  SumScaledFrom(out, sources, sourceCount, aligned, count);
  SumScaledNeon(out, sources, sourceCount, aligned);
  return;
#endif
  SumScaledFrom(out, sources, sourceCount, done, count);
}

bool ConvertTickTo16(const int32_t* mix, int frameCount, bool hasSound, bool interleaved,
                     int16_t* out) {
  if (frameCount <= 0) {
    return false;
  }
  if (!hasSound) {
    std::memset(out, 0, static_cast<size_t>(frameCount) * 4);
    return false;
  }
  bool clipped = false;
  const int count = frameCount * 2;
  if (interleaved) {
    int i = 0;
#if defined(__SSE2__)
    // Only a value at 32767 or -32768 after the conversion can have clipped: the highest and
    // the lowest of them are kept, and a tick that reaches either end is looked at again
    // value by value.
    __m128i highest = _mm_set1_epi16(-32768);
    __m128i lowest = _mm_set1_epi16(32767);
    for (; i + 8 <= count; i += 8) {
      const __m128i packed =
          _mm_packs_epi32(_mm_srai_epi32(Load(mix + i), 15), _mm_srai_epi32(Load(mix + i + 4), 15));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
      highest = _mm_max_epi16(highest, packed);
      lowest = _mm_min_epi16(lowest, packed);
    }
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi16(highest, _mm_set1_epi16(32767)),
                                      _mm_cmpeq_epi16(lowest, _mm_set1_epi16(-32768)));
    if (_mm_movemask_epi8(ends) != 0) {
      for (int k = 0; k < i && !clipped; k++) {
        clipped = mix[k] > Q15::kPathMax || mix[k] < Q15::kPathMin;
      }
    }
#elif defined(__ARM_NEON)
    int32x4_t highest = vdupq_n_s32(0);
    int32x4_t lowest = vdupq_n_s32(0);
    for (; i + 8 <= count; i += 8) {
      const int32x4_t a = vld1q_s32(mix + i);
      const int32x4_t b = vld1q_s32(mix + i + 4);
      highest = vmaxq_s32(highest, vmaxq_s32(a, b));
      lowest = vminq_s32(lowest, vminq_s32(a, b));
      vst1q_s16(out + i, vcombine_s16(vqshrn_n_s32(a, 15), vqshrn_n_s32(b, 15)));
    }
    const uint32x4_t clips = vorrq_u32(vcgtq_s32(highest, vdupq_n_s32(Q15::kPathMax)),
                                       vcltq_s32(lowest, vdupq_n_s32(Q15::kPathMin)));
    const uint32x2_t folded = vorr_u32(vget_low_u32(clips), vget_high_u32(clips));
    clipped = (vget_lane_u32(folded, 0) | vget_lane_u32(folded, 1)) != 0;
#endif
    for (; i < count; i++) {
      out[i] = Q15::Saturate16(mix[i], clipped);
    }
  } else {
    for (int i = 0; i < frameCount; i++) {
      out[i] = Q15::Saturate16(mix[2 * i], clipped);
      out[frameCount + i] = Q15::Saturate16(mix[2 * i + 1], clipped);
    }
  }
  return clipped;
}
