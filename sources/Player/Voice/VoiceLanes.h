// Four 32-bit lanes for the voice loops, on SSE2 or NEON: the few operations that the run
// loops make on them, the exact Q15 gain of four values, and the interpolating source of the
// mono linear run. Render thread. VELMORA_VOICE_LANES is defined where either instruction set is.
#pragma once

#include "Foundation/Q15.h"
#include "Player/Voice/SampleVoice.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VELMORA_VOICE_LANES 1
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#define VELMORA_VOICE_LANES 1
#endif

#if defined(VELMORA_VOICE_LANES)

namespace VoiceLanes {

// A gain that MulGain4 takes.
inline bool IsLaneGain(int32_t gain) {
  return gain >= 0 && gain <= 32767;
}

// The shift that a gain which is a power of two, 1 to 16384, amounts to: (x x 2^k) >> 15 is
// x >> (15 - k) exactly. -1 for any other gain.
inline int GainShift(int32_t gain) {
  if (gain <= 0 || gain > 16384 || (gain & (gain - 1)) != 0) {
    return -1;
  }
  return 15 - __builtin_ctz(static_cast<unsigned>(gain));
}

#if defined(__SSE2__)

// Four 32-bit lanes and the few operations that the run loop itself makes on them.
using Lanes = __m128i;

inline Lanes FourLanes(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return _mm_set_epi32(static_cast<int32_t>(d), static_cast<int32_t>(c), static_cast<int32_t>(b),
                       static_cast<int32_t>(a));
}

inline Lanes SameLanes(uint32_t value) {
  return _mm_set1_epi32(static_cast<int32_t>(value));
}

inline Lanes AddLanes(Lanes a, Lanes b) {
  return _mm_add_epi32(a, b);
}

// On 16 bytes.
inline void StoreLanes(int32_t* values, Lanes x) {
  _mm_store_si128(reinterpret_cast<__m128i*>(values), x);
}

inline Lanes LoadLanes(const int32_t* values) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(values));
}

// Anywhere.
inline void StoreAnywhere(int32_t* values, Lanes x) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(values), x);
}

inline Lanes LoadAnywhere(const int32_t* values) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
}

// Four stereo frames from their left and right values, interleaved, anywhere.
template <bool kSharedPan> inline void StoreFrames(int32_t* to, Lanes left, Lanes right) {
  __m128i* const out = reinterpret_cast<__m128i*>(to);
  if (kSharedPan) {
    _mm_storeu_si128(out, _mm_shuffle_epi32(left, _MM_SHUFFLE(1, 1, 0, 0)));
    _mm_storeu_si128(out + 1, _mm_shuffle_epi32(left, _MM_SHUFFLE(3, 3, 2, 2)));
  } else {
    _mm_storeu_si128(out, _mm_unpacklo_epi32(left, right));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(left, right));
  }
}

// Whether each of count values (a multiple of 4, on 16 bytes) lies from -2^29 to 2^29 - 1:
// value + 2^29 then has neither of its top two bits set.
inline bool WithinWideRange(const int32_t* values, int count) {
  const __m128i offset = _mm_set1_epi32(1 << 29);
  __m128i spread = _mm_setzero_si128();
#pragma GCC unroll 8
  for (int i = 0; i < count; i += 4) {
    spread = _mm_or_si128(spread, _mm_add_epi32(LoadLanes(values + i), offset));
  }
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(spread, 1))) == 0 &&
         _mm_movemask_ps(_mm_castsi128_ps(spread)) == 0;
}

// A Q15 gain from 0 to 32767 for MulGain4: g in the high half of each lane, for the signed
// high halves of the values, and 2g in the low half, for their unsigned low halves.
struct LaneGain {
  __m128i high;
  __m128i low;
};

inline LaneGain MakeLaneGain(int32_t gain) {
  return LaneGain{_mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(gain) << 16)),
                  _mm_set1_epi32(2 * gain)};
}

// x times a Q15 gain g from 0 to 32767 in four lanes, for any 32-bit x. With x = h x 2^16 + l,
// h the signed high half and l the unsigned low half, (x x g) >> 15 = 2 x h x g + ((l x 2g) >>
// 16) exactly, because 2 x h x g is a whole number: h x g is a signed 16 x 16-bit multiply-add
// and (l x 2g) >> 16 an unsigned 16 x 16-bit high product. The result lies between -2^31 and
// 2^31 - 1, so it is also the value cut to 32 bits.
inline __m128i MulGain4(__m128i x, const LaneGain& gain) {
  const __m128i high = _mm_madd_epi16(x, gain.high);
  return _mm_add_epi32(_mm_add_epi32(high, high), _mm_mulhi_epu16(x, gain.low));
}


// The two samples a mono frame interpolates between, as one little-endian word: the frame's
// sample in the low half, the next one in the high half.
inline __m128i SamplePair(const int16_t* frame) {
  int32_t pair;
  std::memcpy(&pair, frame, sizeof(pair));
  return _mm_cvtsi32_si128(pair);
}


// The parts of RenderMonoLinearRun, four frames side by side: the same integers as RenderRun.
// Positions are kept in the lanes relative to the frame below the lowest one the run reaches,
// times two, so that each lane holds the frame offset in its high half (one word extract) and
// twice the fraction in its low half. The interpolation x0 x 32768 + (x1 - x0) x fraction is
// taken as -(x0 x (fraction - 32768) + x1 x (-fraction)), one multiply-add of 16-bit numbers
// whose weights both fit 16 bits; the gains are MulGain4, or a shift for a volume that is a
// power of two (kVolumeShift).
template <bool kShape, bool kVolumeShift> struct MonoLinearSource {
  LaneGain drive;
  __m128i crush;
  LaneGain volume;
  __m128i volumeShift;

  explicit MonoLinearSource(const SampleVoice::Gains& gains)
      : drive(MakeLaneGain(gains.driveGain)),
        crush(_mm_set1_epi32(static_cast<int32_t>(gains.crushMask))),
        volume(MakeLaneGain(gains.volumeGain)),
        volumeShift(_mm_cvtsi32_si128(kVolumeShift ? GainShift(gains.volumeGain) : 0)) {}

  // The values of four frames up to the volume, from their relative positions.
  inline __m128i Values(const int16_t* frames0, __m128i relative) const {
    const __m128i pairs = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(SamplePair(frames0 + _mm_extract_epi16(relative, 1)),
                           SamplePair(frames0 + _mm_extract_epi16(relative, 3))),
        _mm_unpacklo_epi32(SamplePair(frames0 + _mm_extract_epi16(relative, 5)),
                           SamplePair(frames0 + _mm_extract_epi16(relative, 7))));
    // The fraction in both halves of each lane, then fraction - 32768 in the low half and
    // -fraction (~fraction + 1) in the high half, as 16-bit numbers.
    const __m128i twice = _mm_shufflehi_epi16(_mm_shufflelo_epi16(relative, _MM_SHUFFLE(2, 2, 0, 0)),
                                              _MM_SHUFFLE(2, 2, 0, 0));
    const __m128i weights =
        _mm_add_epi16(_mm_xor_si128(_mm_srli_epi16(twice, 1), _mm_set1_epi32(-0x8000)),
                      _mm_set1_epi32(0x10000));
    const __m128i negated = _mm_madd_epi16(pairs, weights);
    if (kVolumeShift && !kShape) {
      // (-y) >> n is ~((y - 1) >> n): the negation and the volume in one.
      const __m128i allOnes = _mm_set1_epi32(-1);
      return _mm_xor_si128(_mm_sra_epi32(_mm_add_epi32(negated, allOnes), volumeShift), allOnes);
    }
    __m128i x = _mm_sub_epi32(_mm_setzero_si128(), negated);
    if (kShape) {
      x = _mm_and_si128(MulGain4(x, drive), crush);
    }
    return kVolumeShift ? _mm_sra_epi32(x, volumeShift) : MulGain4(x, volume);
  }
};

#else

// Four 32-bit lanes and the few operations that the run loop itself makes on them.
using Lanes = int32x4_t;

inline Lanes FourLanes(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  const int32_t lanes[4] = {static_cast<int32_t>(a), static_cast<int32_t>(b),
                            static_cast<int32_t>(c), static_cast<int32_t>(d)};
  return vld1q_s32(lanes);
}

inline Lanes SameLanes(uint32_t value) {
  return vdupq_n_s32(static_cast<int32_t>(value));
}

inline Lanes AddLanes(Lanes a, Lanes b) {
  return vaddq_s32(a, b);
}

inline void StoreLanes(int32_t* values, Lanes x) {
  vst1q_s32(values, x);
}

inline Lanes LoadLanes(const int32_t* values) {
  return vld1q_s32(values);
}

// Anywhere.
inline void StoreAnywhere(int32_t* values, Lanes x) {
  vst1q_s32(values, x);
}

inline Lanes LoadAnywhere(const int32_t* values) {
  return vld1q_s32(values);
}

// Four stereo frames from their left and right values, interleaved, anywhere.
template <bool kSharedPan> inline void StoreFrames(int32_t* to, Lanes left, Lanes right) {
  int32x4x2_t frames;
  frames.val[0] = left;
  frames.val[1] = kSharedPan ? left : right;
  vst2q_s32(to, frames);
}

// Whether each of count values (a multiple of 4) lies from -2^29 to 2^29 - 1: value + 2^29
// then has neither of its top two bits set.
inline bool WithinWideRange(const int32_t* values, int count) {
  const uint32x4_t offset = vdupq_n_u32(1u << 29);
  uint32x4_t spread = vdupq_n_u32(0);
  for (int i = 0; i < count; i += 4) {
    spread = vorrq_u32(spread, vaddq_u32(vreinterpretq_u32_s32(vld1q_s32(values + i)), offset));
  }
  const uint32x2_t folded = vorr_u32(vget_low_u32(spread), vget_high_u32(spread));
  return (vget_lane_u32(folded, 0) | vget_lane_u32(folded, 1)) < (1u << 30);
}

// A Q15 gain from 0 to 32767 for MulGain4: g << 16 in each lane.
using LaneGain = int32x4_t;

inline LaneGain MakeLaneGain(int32_t gain) {
  return vdupq_n_s32(static_cast<int32_t>(static_cast<uint32_t>(gain) << 16));
}

// x times a Q15 gain g from 0 to 32767 in four lanes, for any 32-bit x: the high half of the
// doubled product of x and g << 16 is (x x g x 2^17) >> 32 = (x x g) >> 15 exactly, and it
// never saturates (g << 16 is not -2^31).
inline int32x4_t MulGain4(int32x4_t x, LaneGain gain) {
  return vqdmulhq_s32(x, gain);
}


// The parts of RenderMonoLinearRun, four frames side by side: the same integers as RenderRun.
// Positions are kept in the lanes relative to the frame below the lowest one the run reaches,
// times two, so that each lane holds the frame offset in its high half and twice the fraction
// in its low half. The interpolation is x0 x 32768 + (x1 - x0) x fraction, as RenderRun takes
// it, in 32 bits (no part of it passes 2^31); every gain is MulGain4, a volume that is a power
// of two too.
template <bool kShape, bool kVolumeShift> struct MonoLinearSource {
  LaneGain drive;
  int32x4_t crush;
  LaneGain volume;

  explicit MonoLinearSource(const SampleVoice::Gains& gains)
      : drive(MakeLaneGain(gains.driveGain)),
        crush(vdupq_n_s32(static_cast<int32_t>(gains.crushMask))),
        volume(MakeLaneGain(gains.volumeGain)) {}

  // The values of four frames up to the volume, from their relative positions.
  inline int32x4_t Values(const int16_t* frames0, int32x4_t relative) const {
    const uint32x4_t positions = vreinterpretq_u32_s32(relative);
    const uint16x8_t halves = vreinterpretq_u16_u32(positions);
    const int16_t* const f0 = frames0 + vgetq_lane_u16(halves, 1);
    const int16_t* const f1 = frames0 + vgetq_lane_u16(halves, 3);
    const int16_t* const f2 = frames0 + vgetq_lane_u16(halves, 5);
    const int16_t* const f3 = frames0 + vgetq_lane_u16(halves, 7);
    const int32_t firsts[4] = {f0[0], f1[0], f2[0], f3[0]};
    const int32_t seconds[4] = {f0[1], f1[1], f2[1], f3[1]};
    const int32x4_t x0 = vld1q_s32(firsts);
    const int32x4_t x1 = vld1q_s32(seconds);
    const int32x4_t fraction =
        vreinterpretq_s32_u32(vshrq_n_u32(vandq_u32(positions, vdupq_n_u32(0xFFFF)), 1));
    int32x4_t x = vmlaq_s32(vshlq_n_s32(x0, 15), vsubq_s32(x1, x0), fraction);
    if (kShape) {
      x = vandq_s32(MulGain4(x, drive), crush);
    }
    return MulGain4(x, volume);
  }
};

#endif

} // namespace VoiceLanes

#endif
