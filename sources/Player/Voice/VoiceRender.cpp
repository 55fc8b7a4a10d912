// The frame loop of a sample voice. Render thread, under the mixing lock.
//
// The loop is cut into runs. A run is a stretch of frames in which nothing but the sound
// itself changes: no loop end acts, no parameter update falls due, and every frame read lies
// inside the sample. Such a run is computed by a loop specialised for the voice's current
// configuration (mono or stereo, interpolation, feedback, filter character, drive and crush),
// which performs exactly the arithmetic of the plain per-frame path, only without the tests
// that cannot fire inside the run. Everything else - loop ends, updates, frames at the edges
// of the sample, downsampling - goes through the plain path one frame at a time.
#include "Foundation/Q15.h"
#include "Player/Voice/SampleVoice.h"
#include "Player/Voice/VoiceLanes.h"
#include "System/System.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

#if defined(VELMORA_VOICE_LANES)
using namespace VoiceLanes;
#endif

constexpr int kUpdatePeriod = 101; // output frames between parameter updates
// More frames than any buffer holds; small enough to add to without overflow.
constexpr int64_t kNever = int64_t{1} << 40;
constexpr int kLineFrames = ChannelState::kFeedbackFrames;

// The filter loops; the "direct" kinds are for a blend m of 0, where the direct part a of the
// output is 0 and x x (1 - m) is x itself.
enum FilterKind {
  kFilterOff = 0,
  kFilterNormal = 1,
  kFilterScreaming = 2,
  kFilterNormalDirect = 3,
  kFilterScreamingDirect = 4,
};

constexpr bool IsScreaming(int kind) {
  return kind == kFilterScreaming || kind == kFilterScreamingDirect;
}
constexpr bool IsBlended(int kind) {
  return kind == kFilterNormal || kind == kFilterScreaming;
}

// Leading frames j = 0, 1, ... whose fixed-point position p + j * step stays below limit.
int64_t FramesBelow(int64_t p, int64_t step, int64_t limit) {
  if (p >= limit) {
    return 0;
  }
  if (step <= 0) {
    return kNever;
  }
  return (limit - p + step - 1) / step;
}

// Leading frames j = 0, 1, ... whose fixed-point position p + j * step stays at or above limit.
int64_t FramesAtOrAbove(int64_t p, int64_t step, int64_t limit) {
  if (p < limit) {
    return 0;
  }
  if (step >= 0) {
    return kNever;
  }
  return (p - limit) / -step + 1;
}

bool InGainRange(int32_t gain) {
  return gain >= -32767 && gain <= 32768;
}

int32_t ClampFeedback(int32_t value) {
  return std::min(std::max(value, -0x10000000), 0x0FFF8000);
}

struct FilterCoefficients {
  int32_t f;
  int32_t q;
  int32_t k;
  int32_t m;
};

template <int kFilter>
inline int32_t Filter(int32_t x, FilterHistory& h, const FilterCoefficients& c) {
  int32_t a = 0;
  int32_t d;
  if (IsBlended(kFilter)) {
    a = Q15::Mul(x, c.m);
    d = Q15::Sub(Q15::Mul(x, 0x8000 - c.m), h.low);
  } else {
    d = Q15::Sub(x, h.low);
  }
  int32_t band = h.band;
  if (IsScreaming(kFilter)) {
    if (band < -32768) {
      band = -21846;
    } else if (band > 32768) {
      band = 21846;
    }
    band = Q15::Mul(band, c.k);
  }
  const int32_t newBand = Q15::Add(Q15::Mul(band, c.q), Q15::Mul(d, c.f));
  const int32_t out = Q15::Add(Q15::Add(Q15::Add(a, h.high), h.low), newBand);
  h.low = out;
  h.band = newBand;
  h.high = Q15::Neg(a);
  return out;
}

// What a run needs; the loops keep it in locals.
struct Run {
  const int16_t* samples;
  int64_t position; // Q15 source frames (frame x 32768 + fraction)
  int32_t step;     // Q15 source frames per output frame, signed
  int32_t* out;
  int32_t* line;
  int32_t write;
  int32_t read;
  int32_t feedbackGain; // Q15, feedback mix x 4
  bool feedbackSubtract;
  FilterHistory* history;
  FilterCoefficients coefficients;
  int32_t* wideHold; // the channel filter's
  SampleVoice::Gains gains;
  int32_t outputGain; // Q15, applied to what goes to out (not to the line) when scaled
  int64_t startFrame; // origin of downsampling
};

// Keeps the two stores of a frame two plain stores: merged, they would take a detour through
// the vector registers that costs more than it saves.
inline void StoreBarrier() {
#if defined(__GNUC__)
  __asm__ volatile("" ::: "memory");
#endif
}

// x (a 32-bit value) times a Q15 gain between -32767 and 32768: the shifted product always
// fits 32 bits, so the cut to the low 32 bits that Q15::Mul makes can be left out.
inline int64_t MulGain(int64_t x, int64_t g) {
  return (x * g) >> 15;
}

// Appends frames output frames to the feedback line, as the loops with feedback write them one
// by one, and moves both line positions on.
void CopyToLine(int32_t* line, const int32_t* source, int frames, int32_t& write, int32_t& read) {
  int remaining = frames;
  while (remaining > 0) {
    const int chunk = std::min(remaining, kLineFrames - write);
    int32_t* const left = line + write;
    int32_t* const right = line + kLineFrames + write;
    int j = 0;
#if defined(__SSE2__)
    // Four frames at a time: the left values to one plane, the right values to the other.
    for (; j + 4 <= chunk; j += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * j));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * j + 4));
      const __m128i a2 = _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0)); // l0 l1 r0 r1
      const __m128i b2 = _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0)); // l2 l3 r2 r3
      _mm_storeu_si128(reinterpret_cast<__m128i*>(left + j), _mm_unpacklo_epi64(a2, b2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(right + j), _mm_unpackhi_epi64(a2, b2));
    }
#endif
    for (; j < chunk; j++) {
      left[j] = source[2 * j];
      right[j] = source[2 * j + 1];
    }
    source += 2 * chunk;
    remaining -= chunk;
    write += chunk;
    if (write == kLineFrames) {
      write = 0;
    }
  }
  read = static_cast<int32_t>((read + frames) % kLineFrames);
}

template <int kChannels, bool kLinear, bool kFeedback, int kFilter, bool kShape, bool kSharedPan,
          bool kDownsample = false>
void RenderRun(Run& run, int frames) {
  const int16_t* const samples = run.samples;
  int64_t position = run.position;
  const int64_t step = run.step;
  int32_t* out = run.out;
  int32_t* const line = run.line;
  int32_t write = run.write;
  int32_t read = run.read;
  const int32_t feedbackGain = run.feedbackGain;
  const bool subtract = run.feedbackSubtract;
  const FilterCoefficients c = run.coefficients;
  FilterHistory h0 = run.history[0];
  FilterHistory h1 = run.history[1];
  const int64_t crushMask = static_cast<int32_t>(run.gains.crushMask);
  const int64_t driveGain = run.gains.driveGain;
  const int64_t volumeGain = run.gains.volumeGain;
  const int64_t attenuationGain = run.gains.attenuationGain;
  const int64_t gainA = run.gains.gainA;
  const int64_t gainB = run.gains.gainB;
  const int64_t startFrame = run.startFrame;
  const int64_t downsampleMask = static_cast<int32_t>(run.gains.downsampleMask);

  int32_t* const end = out + 2 * frames;
#pragma GCC unroll 2
  while (out != end) {
    int64_t whole = position >> 15;
    if (kDownsample) {
      whole = startFrame + ((whole - startFrame) & downsampleMask);
    }
    const int16_t* frame = samples + whole * kChannels;
    const int64_t fraction = position & 0x7FFF;
    int64_t value[kChannels];
    for (int k = 0; k < kChannels; k++) {
      const int64_t x0 = frame[k];
      const int64_t x1 = frame[k + kChannels];
      int64_t x;
      if (kLinear) {
        // x0 x 32768 x (1 - fraction) + x1 x 32768 x fraction, both products exact in Q15.
        x = x0 * 32768 + (x1 - x0) * fraction;
      } else {
        x = (fraction > 0x4000 ? x1 : x0) * 32768;
      }
      if (kFeedback) {
        const int32_t fed = Q15::Mul(ClampFeedback(line[k * kLineFrames + read]), feedbackGain);
        x = subtract ? Q15::Sub(static_cast<int32_t>(x), fed)
                     : Q15::Add(static_cast<int32_t>(x), fed);
      }
      if (kShape) {
        x = MulGain(x, driveGain) & crushMask;
      }
      x = MulGain(x, volumeGain);
      if (kFilter != kFilterOff) {
        x = Filter<kFilter>(static_cast<int32_t>(x), k == 0 ? h0 : h1, c);
      }
      value[k] = MulGain(x, attenuationGain);
    }
    const int32_t left = static_cast<int32_t>(MulGain(value[kChannels - 1], gainA));
    const int32_t right = kSharedPan ? left : static_cast<int32_t>(MulGain(value[0], gainB));
    out[0] = left;
    StoreBarrier();
    out[1] = right;
    out += 2;
    if (kFeedback) {
      line[write] = left;
      line[kLineFrames + write] = right;
      write = write == kLineFrames - 1 ? 0 : write + 1;
      read = read == kLineFrames - 1 ? 0 : read + 1;
    }
    position += step;
  }
  if (!kFeedback) {
    // Without feedback the line is only written: one copy of the run does the same.
    CopyToLine(line, run.out, frames, write, read);
  }
  run.position = position;
  run.out = out;
  run.write = write;
  run.read = read;
  run.history[0] = h0;
  run.history[1] = h1;
}

using RunFunction = void (*)(Run&, int);

#if defined(VELMORA_VOICE_LANES)


// Stereo frames of a run that one pass of RenderMonoLinearRun may take: its positions, taken
// from the frame below the lowest of them, must stay below 2^31 (frame offsets below 2^16).
int MonoLinearChunk(int32_t step, int frames) {
  const int64_t magnitude = std::abs(static_cast<int64_t>(step));
  const int64_t limit = magnitude == 0 ? frames : (int64_t{0x7FFF0000} / magnitude);
  return static_cast<int>(std::min<int64_t>(frames, std::max<int64_t>(limit, 1)));
}


#endif
// Frames that a stereo run takes one side at a time.
constexpr int kPlanarFrames = 64;

// One side k of a stereo run over count frames from the run's position, up to the
// attenuation, into values: the arithmetic of RenderRun for that side. The line is read only
// (its frames to be written in these count frames are not read).
template <int k, bool kLinear, bool kFeedback, int kFilter, bool kShape, bool kDownsample>
inline void RenderSide(const Run& run, int count, int32_t read, FilterHistory& history,
                       int32_t* values) {
  const int16_t* const samples = run.samples;
  int64_t position = run.position;
  const int64_t step = run.step;
  const int32_t* const plane = run.line + k * kLineFrames;
  const int32_t feedbackGain = run.feedbackGain;
  const bool subtract = run.feedbackSubtract;
  const FilterCoefficients c = run.coefficients;
  FilterHistory h = history;
  const int64_t crushMask = static_cast<int32_t>(run.gains.crushMask);
  const int64_t driveGain = run.gains.driveGain;
  const int64_t volumeGain = run.gains.volumeGain;
  const int64_t attenuationGain = run.gains.attenuationGain;
  const int64_t startFrame = run.startFrame;
  const int64_t downsampleMask = static_cast<int32_t>(run.gains.downsampleMask);
  for (int j = 0; j < count; j++) {
    int64_t whole = position >> 15;
    if (kDownsample) {
      whole = startFrame + ((whole - startFrame) & downsampleMask);
    }
    const int16_t* frame = samples + whole * 2;
    const int64_t fraction = position & 0x7FFF;
    const int64_t x0 = frame[k];
    const int64_t x1 = frame[k + 2];
    int64_t x;
    if (kLinear) {
      x = x0 * 32768 + (x1 - x0) * fraction;
    } else {
      x = (fraction > 0x4000 ? x1 : x0) * 32768;
    }
    if (kFeedback) {
      const int32_t fed = Q15::Mul(ClampFeedback(plane[read]), feedbackGain);
      x = subtract ? Q15::Sub(static_cast<int32_t>(x), fed) : Q15::Add(static_cast<int32_t>(x), fed);
      read = read == kLineFrames - 1 ? 0 : read + 1;
    }
    if (kShape) {
      x = MulGain(x, driveGain) & crushMask;
    }
    x = MulGain(x, volumeGain);
    if (kFilter != kFilterOff) {
      x = Filter<kFilter>(static_cast<int32_t>(x), h, c);
    }
    values[j] = static_cast<int32_t>(MulGain(x, attenuationGain));
    position += step;
  }
  history = h;
}

// A stereo run one side at a time, kPlanarFrames frames after another, each side in a loop of
// its own, then the pan, the output and the line for both. Exact as long as no frame reads
// the line where the same stretch writes it: the feedback delay must be at least the
// stretch's length.
template <bool kLinear, bool kFeedback, int kFilter, bool kShape, bool kDownsample>
void RenderStereoRun(Run& run, int frames) {
  const int64_t gainA = run.gains.gainA;
  const int64_t gainB = run.gains.gainB;
  int32_t* const line = run.line;
  int remaining = frames;
  while (remaining > 0) {
    const int count = std::min(remaining, kPlanarFrames);
    int32_t first[kPlanarFrames];
    int32_t second[kPlanarFrames];
    RenderSide<0, kLinear, kFeedback, kFilter, kShape, kDownsample>(run, count, run.read,
                                                                     run.history[0], first);
    RenderSide<1, kLinear, kFeedback, kFilter, kShape, kDownsample>(run, count, run.read,
                                                                     run.history[1], second);
    int32_t* out = run.out;
    int32_t write = run.write;
    for (int j = 0; j < count; j++) {
      const int32_t left = static_cast<int32_t>(MulGain(second[j], gainA));
      const int32_t right = static_cast<int32_t>(MulGain(first[j], gainB));
      out[2 * j] = left;
      out[2 * j + 1] = right;
      line[write] = left;
      line[kLineFrames + write] = right;
      write = write == kLineFrames - 1 ? 0 : write + 1;
    }
    run.out = out + 2 * count;
    run.write = write;
    run.read = static_cast<int32_t>((run.read + count) % kLineFrames);
    run.position += static_cast<int64_t>(run.step) * count;
    remaining -= count;
  }
}

#if defined(VELMORA_VOICE_LANES)

// The rest of the frame after the filter: attenuation and pan, the line (two planes) and the
// output, with the output gain when kScaled, mono when kMonoOut.
template <bool kSharedPan, bool kScaled, bool kMonoOut> struct MonoLinearSink {
  LaneGain attenuation;
  LaneGain gainA;
  LaneGain gainB;
  LaneGain output;

  MonoLinearSink(const SampleVoice::Gains& gains, int32_t outputGain)
      : attenuation(MakeLaneGain(gains.attenuationGain)), gainA(MakeLaneGain(gains.gainA)),
        gainB(MakeLaneGain(gains.gainB)), output(MakeLaneGain(outputGain)) {}

  // Writes four frames; line points at the left plane, out at the output; both move on.
  inline void Write(Lanes x, Lanes*& line, Lanes*& out) const {
    int32_t* const left = reinterpret_cast<int32_t*>(line);
    WriteTo(x, left, left + kLineFrames, reinterpret_cast<int32_t*>(out));
    line += 1;
    out += kMonoOut ? 1 : 2;
  }

  // The same with the two sides of the line and the output anywhere.
  inline void WriteTo(Lanes x, int32_t* lineLeft, int32_t* lineRight, int32_t* to) const {
    x = MulGain4(x, attenuation);
    const Lanes left = MulGain4(x, gainA);
    const Lanes right = kSharedPan ? left : MulGain4(x, gainB);
    StoreAnywhere(lineLeft, left);
    StoreAnywhere(lineRight, right);
    const Lanes outLeft = kScaled ? MulGain4(left, output) : left;
    if (kMonoOut) {
      StoreAnywhere(to, outLeft);
      return;
    }
    const Lanes outRight = kSharedPan ? outLeft : (kScaled ? MulGain4(right, output) : right);
    StoreFrames<kSharedPan>(to, outLeft, outRight);
  }
};

#endif

// Multiplies count values by a Q15 gain, each exactly as Q15::Mul does.
void ScaleValues(int32_t* values, int count, int32_t gain) {
  int i = 0;
#if defined(VELMORA_VOICE_LANES)
  if (IsLaneGain(gain)) {
    const LaneGain lanes = MakeLaneGain(gain);
    for (; i + 4 <= count; i += 4) {
      StoreAnywhere(values + i, MulGain4(LoadAnywhere(values + i), lanes));
    }
  }
#endif
  for (; i < count; i++) {
    values[i] = Q15::Mul(values[i], gain);
  }
}

#if defined(VELMORA_VOICE_LANES)

// values[j] = Filter<kFilter>(values[j], h, c) for the count (at least 1) values in turn. With
// no blend the high history is 0 after any value (it is the negated direct part, which is 0),
// so once it is 0 the output is the low history plus the new band. The values a run filters
// at a time are a multiple of 32 but for its last ones, so the unrolled loop takes them whole.
template <int kFilter>
inline void FilterValues(int32_t* values, int count, FilterHistory& h, const FilterCoefficients& c) {
  if (IsBlended(kFilter)) {
    for (int j = 0; j < count; j++) {
      values[j] = Filter<kFilter>(values[j], h, c);
    }
    return;
  }
  int j = 0;
  if (h.high != 0) {
    values[0] = Filter<kFilter>(values[0], h, c);
    j = 1;
  }
  int32_t low = h.low;
  int32_t band = h.band;
  const int64_t f = c.f;
  const int64_t q = c.q;
#pragma GCC unroll 32
  for (; j < count; j++) {
    int64_t b = band;
    if (IsScreaming(kFilter)) {
      if (b < -32768) {
        b = -21846;
      } else if (b > 32768) {
        b = 21846;
      }
      b = Q15::Mul(static_cast<int32_t>(b), c.k);
    }
    const int64_t d = Q15::Sub(values[j], low);
    band = Q15::Add(Q15::Low32((b * q) >> 15), Q15::Low32((d * f) >> 15));
    low = Q15::Add(low, band);
    values[j] = low;
  }
  h.low = low;
  h.band = band;
}

// Blocks of four frames taken at a time through the filter: their values wait in a small
// buffer between the vector stages and the filter, which runs frame after frame.
constexpr int kFilterBlocks = 128;

// Blocks that a voice whose filtered values left the wide form's range filters in the cut
// form before it looks again (about a tenth of a second): the outputs of the last of them are
// checked, and the wide form is tried again only when they lie in its range.
constexpr int kWideHoldBlocks = 8;

// Sums and products of 64-bit numbers that wrap instead of overflowing.
inline int64_t WrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline int64_t WrapMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Whether a history and the coefficients let WideDirectNormal start: f and q from 0 to 1, the
// high history 0, the low one at most 2^29 and the band at most 2^30 in magnitude.
inline bool WideStarts(const FilterHistory& h, const FilterCoefficients& c) {
  return c.f >= 0 && c.f <= 0x8000 && c.q >= 0 && c.q <= 0x8000 && h.high == 0 &&
         h.low >= -(1 << 29) && h.low <= (1 << 29) && h.band >= -(1 << 30) &&
         h.band <= (1 << 30);
}

// The direct normal filter of FilterValues in 64-bit arithmetic, without its cuts to 32 bits
// (which leaves out the sign extensions that the cuts cost), for count values of at most 2^30
// in magnitude, from a history that WideStarts. It makes the same integers as long as every
// output is below 2^29 in magnitude: by induction each low is then within 3 x 2^30 + 2 of 0 in
// 64 bits (a band is at most a low plus a difference, each difference a value less a low)
// while its low 32 bits lie below 2^29, so it is that 32-bit value itself; each band is the
// difference of two such lows and each difference d below 2^31, so no cut would have acted.
// Returns whether the outputs stayed there; if not, out holds nothing to use and h is as it was.
inline bool WideDirectNormal(const int32_t* values, int32_t* out, int count, FilterHistory& h,
                             const FilterCoefficients& c) {
  int64_t low = h.low;
  int64_t band = h.band;
  const int64_t f = c.f;
  const int64_t q = c.q;
#pragma GCC unroll 32
  for (int j = 0; j < count; j++) {
    const int64_t d = WrapAdd(values[j], -low);
    band = WrapAdd(WrapMul(band, q) >> 15, WrapMul(d, f) >> 15);
    low = WrapAdd(low, band);
    out[j] = Q15::Low32(low);
  }
  if (!WithinWideRange(out, count)) {
    return false;
  }
  h.low = Q15::Low32(low);
  h.band = Q15::Low32(band);
  return true;
}

// Filters count values (a multiple of 4) and returns where they are: in the wide form into
// spare when it may start and the channel's hold is over, otherwise (or when the wide form left
// its range) in the cut form in place.
template <int kFilter, bool kWide>
inline const int32_t* FilterBlock(int32_t* values, int32_t* spare, int count, FilterHistory& h,
                                  const FilterCoefficients& c, int32_t& hold) {
  if (kWide && kFilter == kFilterNormalDirect) {
    if (hold > 0) {
      FilterValues<kFilter>(values, count, h, c);
      hold--;
      if (hold == 0 && !WithinWideRange(values, count)) {
        hold = kWideHoldBlocks; // still loud
      }
      return values;
    }
    if (WideStarts(h, c)) {
      FilterHistory wide = h;
      if (WideDirectNormal(values, spare, count, wide, c)) {
        h = wide;
        return spare;
      }
      // A loud voice: the cut form for a while.
      hold = kWideHoldBlocks;
    }
  }
  FilterValues<kFilter>(values, count, h, c);
  return values;
}

// The mono, linearly interpolated run without feedback, four frames side by side. With a
// filter, the values of up to kFilterBlocks blocks are made first, then filtered one by one
// (FilterBlock: the integers of Filter, as RenderRun makes them), then finished. The frames before the end of the feedback line
// and beyond a multiple of four go through one more block, whose lanes past them repeat the
// last position.
template <int kFilter, bool kShape, bool kSharedPan, bool kScaled, bool kVolumeShift,
          bool kMonoOut>
void RenderMonoLinearRun(Run& run, int frames) {
  const MonoLinearSource<kShape, kVolumeShift> source(run.gains);
  const MonoLinearSink<kSharedPan, kScaled, kMonoOut> sink(run.gains, run.outputGain);
  const int64_t step = run.step;
  int remaining = frames;
  while (remaining > 0) {
    const int chunk = MonoLinearChunk(run.step, remaining);
    const int toLineEnd = kLineFrames - run.write;
    const int blocks = std::min(chunk, toLineEnd) / 4;
    if (blocks > 0) {
      const int64_t last = run.position + step * (4 * blocks - 1);
      const int64_t base = std::min(run.position, last) >> 15;
      const int16_t* const frames0 = run.samples + base;
      // Positions relative to frame `base`, times two: below 2^32.
      const uint32_t p = static_cast<uint32_t>(run.position - base * 32768) * 2;
      const uint32_t s = static_cast<uint32_t>(run.step) * 2;
      Lanes relative = FourLanes(p, p + s, p + 2 * s, p + 3 * s);
      const Lanes advance = SameLanes(4 * s);
      Lanes* out = reinterpret_cast<Lanes*>(run.out);
      Lanes* line = reinterpret_cast<Lanes*>(run.line + run.write);
      if (kFilter == kFilterOff) {
        Lanes* const lineEnd = line + blocks;
#pragma GCC unroll 8
        while (line != lineEnd) {
          const Lanes x = source.Values(frames0, relative);
          relative = AddLanes(relative, advance);
          sink.Write(x, line, out);
        }
      } else {
        const FilterCoefficients c = run.coefficients;
        FilterHistory h = run.history[0];
        alignas(16) int32_t values[4 * kFilterBlocks];
        alignas(16) int32_t spare[4 * kFilterBlocks];
        int left = blocks;
        while (left > 0) {
          const int take = std::min(left, kFilterBlocks);
#pragma GCC unroll 8
          for (int b = 0; b < take; b++) {
            StoreLanes(values + 4 * b, source.Values(frames0, relative));
            relative = AddLanes(relative, advance);
          }
          // Without drive and crush every value lies below 2^30 in magnitude.
          const int32_t* const done =
              FilterBlock<kFilter, !kShape>(values, spare, 4 * take, h, c, *run.wideHold);
#pragma GCC unroll 8
          for (int b = 0; b < take; b++) {
            sink.Write(LoadLanes(done + 4 * b), line, out);
          }
          left -= take;
        }
        run.history[0] = h;
      }
      run.position += step * 4 * blocks;
      run.out += (kMonoOut ? 4 : 8) * blocks;
      run.write += 4 * blocks;
      if (run.write == kLineFrames) {
        run.write = 0;
      }
      run.read = static_cast<int32_t>((run.read + 4 * blocks) % kLineFrames);
      remaining -= 4 * blocks;
    }
    // The frames up to the end of the line, or fewer than four: one block of four whose lanes
    // past the last of them repeat its position, kept aside and copied.
    const int rest = std::min(remaining, blocks == 0 ? std::min({chunk, 4, toLineEnd}) : 0);
    if (rest > 0) {
      const int64_t last = run.position + step * (rest - 1);
      const int64_t base = std::min(run.position, last) >> 15;
      uint32_t lanes[4];
      for (int j = 0; j < 4; j++) {
        lanes[j] =
            static_cast<uint32_t>(run.position + step * std::min(j, rest - 1) - base * 32768) * 2;
      }
      alignas(16) int32_t values[4];
      StoreLanes(values, source.Values(run.samples + base,
                                       FourLanes(lanes[0], lanes[1], lanes[2], lanes[3])));
      if (kFilter != kFilterOff) {
        FilterValues<kFilter>(values, rest, run.history[0], run.coefficients);
      }
      int32_t kept[16];
      sink.WriteTo(LoadLanes(values), kept, kept + 4, kept + 8);
      for (int j = 0; j < rest; j++) {
        run.line[run.write + j] = kept[j];
        run.line[kLineFrames + run.write + j] = kept[4 + j];
      }
      for (int j = 0; j < (kMonoOut ? 1 : 2) * rest; j++) {
        run.out[j] = kept[8 + j];
      }
      run.position += step * rest;
      run.out += (kMonoOut ? 1 : 2) * rest;
      run.write += rest;
      if (run.write == kLineFrames) {
        run.write = 0;
      }
      run.read = static_cast<int32_t>((run.read + rest) % kLineFrames);
      remaining -= rest;
    }
  }
}

#endif

#if defined(VELMORA_VOICE_LANES)

// Whether a run fits RenderMonoLinearRun.
bool FitsMonoLinearRun(int channels, bool linear, bool feedback, bool shape,
                       const SampleVoice::Gains& gains, int32_t outputGain, bool scaled) {
  if (channels != 1 || !linear || feedback) {
    return false;
  }
  if ((shape && !IsLaneGain(gains.driveGain)) || (scaled && !IsLaneGain(outputGain))) {
    return false;
  }
  return IsLaneGain(gains.volumeGain) && IsLaneGain(gains.attenuationGain) &&
         IsLaneGain(gains.gainA) && IsLaneGain(gains.gainB);
}

#endif

template <int kChannels, bool kDownsample, bool kLinear, bool kFeedback, int kFilter, bool kShape>
RunFunction PickPan(bool sharedPan) {
  if (kChannels == 1 && sharedPan) {
    return &RenderRun<kChannels, kLinear, kFeedback, kFilter, kShape, kChannels == 1, kDownsample>;
  }
  return &RenderRun<kChannels, kLinear, kFeedback, kFilter, kShape, false, kDownsample>;
}

template <int kChannels, bool kDownsample, bool kLinear, bool kFeedback, int kFilter>
RunFunction PickShape(bool shape, bool sharedPan) {
  return shape ? PickPan<kChannels, kDownsample, kLinear, kFeedback, kFilter, true>(sharedPan)
               : PickPan<kChannels, kDownsample, kLinear, kFeedback, kFilter, false>(sharedPan);
}

template <int kChannels, bool kDownsample, bool kLinear, bool kFeedback>
RunFunction PickFilter(int filter, bool shape, bool sharedPan) {
  switch (filter) {
  case kFilterNormal:
    return PickShape<kChannels, kDownsample, kLinear, kFeedback, kFilterNormal>(shape, sharedPan);
  case kFilterScreaming:
    return PickShape<kChannels, kDownsample, kLinear, kFeedback, kFilterScreaming>(shape, sharedPan);
  case kFilterNormalDirect:
    return PickShape<kChannels, kDownsample, kLinear, kFeedback, kFilterNormalDirect>(shape, sharedPan);
  case kFilterScreamingDirect:
    return PickShape<kChannels, kDownsample, kLinear, kFeedback, kFilterScreamingDirect>(shape, sharedPan);
  default:
    return PickShape<kChannels, kDownsample, kLinear, kFeedback, kFilterOff>(shape, sharedPan);
  }
}

template <int kChannels, bool kDownsample, bool kLinear>
RunFunction PickFeedback(bool feedback, int filter, bool shape, bool sharedPan) {
  return feedback ? PickFilter<kChannels, kDownsample, kLinear, true>(filter, shape, sharedPan)
                  : PickFilter<kChannels, kDownsample, kLinear, false>(filter, shape, sharedPan);
}

template <int kChannels, bool kDownsample>
RunFunction PickInterpolation(bool linear, bool feedback, int filter, bool shape, bool sharedPan) {
  return linear ? PickFeedback<kChannels, kDownsample, true>(feedback, filter, shape, sharedPan)
                : PickFeedback<kChannels, kDownsample, false>(feedback, filter, shape, sharedPan);
}

template <int kChannels>
RunFunction PickDownsample(bool downsample, bool linear, bool feedback, int filter, bool shape,
                           bool sharedPan) {
  return downsample
             ? PickInterpolation<kChannels, true>(linear, feedback, filter, shape, sharedPan)
             : PickInterpolation<kChannels, false>(linear, feedback, filter, shape, sharedPan);
}

#if defined(VELMORA_VOICE_LANES)
template <int kFilter, bool kShape, bool kSharedPan, bool kScaled, bool kMonoOut>
RunFunction PickMonoLinearVolume(int32_t volumeGain) {
  if (GainShift(volumeGain) >= 0) {
    return &RenderMonoLinearRun<kFilter, kShape, kSharedPan, kScaled, true, kMonoOut>;
  }
  return &RenderMonoLinearRun<kFilter, kShape, kSharedPan, kScaled, false, kMonoOut>;
}

template <int kFilter, bool kShape, bool kSharedPan, bool kMonoOut>
RunFunction PickMonoLinearScale(bool scaled, int32_t volumeGain) {
  return scaled ? PickMonoLinearVolume<kFilter, kShape, kSharedPan, true, kMonoOut>(volumeGain)
                : PickMonoLinearVolume<kFilter, kShape, kSharedPan, false, kMonoOut>(volumeGain);
}

template <int kFilter>
RunFunction PickMonoLinearForm(bool shape, bool sharedPan, bool scaled, bool mono,
                               int32_t volumeGain) {
  if (mono) {
    return shape ? PickMonoLinearScale<kFilter, true, true, true>(scaled, volumeGain)
                 : PickMonoLinearScale<kFilter, false, true, true>(scaled, volumeGain);
  }
  if (shape) {
    return sharedPan ? PickMonoLinearScale<kFilter, true, true, false>(scaled, volumeGain)
                     : PickMonoLinearScale<kFilter, true, false, false>(scaled, volumeGain);
  }
  return sharedPan ? PickMonoLinearScale<kFilter, false, true, false>(scaled, volumeGain)
                   : PickMonoLinearScale<kFilter, false, false, false>(scaled, volumeGain);
}

RunFunction PickMonoLinear(int filter, bool shape, bool sharedPan, bool scaled, bool mono,
                           int32_t volumeGain) {
  switch (filter) {
  case kFilterNormal:
    return PickMonoLinearForm<kFilterNormal>(shape, sharedPan, scaled, mono, volumeGain);
  case kFilterScreaming:
    return PickMonoLinearForm<kFilterScreaming>(shape, sharedPan, scaled, mono, volumeGain);
  case kFilterNormalDirect:
    return PickMonoLinearForm<kFilterNormalDirect>(shape, sharedPan, scaled, mono, volumeGain);
  case kFilterScreamingDirect:
    return PickMonoLinearForm<kFilterScreamingDirect>(shape, sharedPan, scaled, mono,
                                                      volumeGain);
  default:
    return PickMonoLinearForm<kFilterOff>(shape, sharedPan, scaled, mono, volumeGain);
  }
}
#endif

// The run for a configuration, and whether it writes its output in its final form (the
// output gain applied, mono when mono is asked for); otherwise it writes stereo without the
// output gain and the caller finishes its frames.
template <bool kDownsample, bool kLinear, int kFilter>
RunFunction PickStereoShape(bool shape) {
  return shape ? &RenderStereoRun<kLinear, true, kFilter, true, kDownsample>
               : &RenderStereoRun<kLinear, true, kFilter, false, kDownsample>;
}

template <bool kDownsample, bool kLinear>
RunFunction PickStereoFilter(int filter, bool shape) {
  switch (filter) {
  case kFilterScreaming:
    return PickStereoShape<kDownsample, kLinear, kFilterScreaming>(shape);
  case kFilterNormalDirect:
    return PickStereoShape<kDownsample, kLinear, kFilterNormalDirect>(shape);
  case kFilterScreamingDirect:
    return PickStereoShape<kDownsample, kLinear, kFilterScreamingDirect>(shape);
  default:
    return PickStereoShape<kDownsample, kLinear, kFilterNormal>(shape);
  }
}

// Stereo runs one side at a time, for the costliest configuration only: with a filter and
// feedback, where the frame loop of both sides together runs out of registers.
RunFunction PickStereo(bool downsample, bool linear, int filter, bool shape) {
  if (downsample) {
    return linear ? PickStereoFilter<true, true>(filter, shape)
                  : PickStereoFilter<true, false>(filter, shape);
  }
  return linear ? PickStereoFilter<false, true>(filter, shape)
                : PickStereoFilter<false, false>(filter, shape);
}

// planar: a stereo run with a filter and feedback may go one side at a time (its feedback
// delay is long enough).
RunFunction PickRun(int channels, bool downsample, bool linear, bool feedback, int filter,
                    bool shape, const SampleVoice::Gains& gains, int32_t outputGain, bool scaled,
                    bool mono, bool planar, bool& finalForm) {
  const bool sharedPan = gains.gainA == gains.gainB;
  finalForm = false;
#if defined(VELMORA_VOICE_LANES)
  if (!downsample &&
      FitsMonoLinearRun(channels, linear, feedback, shape, gains, outputGain, scaled)) {
    finalForm = true;
    return PickMonoLinear(filter, shape, sharedPan, scaled, mono, gains.volumeGain);
  }
#else
  (void)outputGain;
  (void)scaled;
  (void)mono;
#endif
  if (channels == 2 && planar) {
    return PickStereo(downsample, linear, filter, shape);
  }
  return channels == 2
             ? PickDownsample<2>(downsample, linear, feedback, filter, shape, sharedPan)
             : PickDownsample<1>(downsample, linear, feedback, filter, shape, sharedPan);
}

} // namespace

// Friend of SampleVoice: the render works on the voice's fields directly.
class VoiceRenderer {
public:
  // outputGain: the Q15 gain applied to what goes to the buffer when scaled.
  // monoAllowed: the caller takes mono.
  VoiceRenderer(SampleVoice& voice, ChannelState& channel, const VoiceRenderSettings& settings,
                int32_t outputGain, bool scaled, bool monoAllowed)
      : v_(voice), channel_(channel), settings_(settings), outputGain_(outputGain),
        scaled_(scaled), monoAllowed_(monoAllowed) {}

  // Whether the last Render wrote mono.
  bool WroteMono() const { return mono_; }

  bool Render(int32_t* buffer, int size, bool updateTick);

private:
  void LoadGains();
  void Update();
  // Loop-end handling of the frame about to be played; true when the voice has finished.
  bool HandleEnd();
  // Leading frames after the current one in which the loop-end handling cannot act.
  int64_t FramesWithoutEnd(int64_t position) const;
  void PlainFrame(int32_t* out);
  int32_t Read(int64_t frame, int k) const;

  SampleVoice& v_;
  ChannelState& channel_;
  const VoiceRenderSettings& settings_;
  const int32_t outputGain_;
  const bool scaled_;
  const bool monoAllowed_;
  bool mono_ = false; // the buffer takes one value per frame

  // Loop state.
  int64_t frame_ = 0;    // source frame of the frame pointer
  int32_t fraction_ = 0; // Q15 sub-frame
  bool reverse_ = false;
  int32_t step_ = 0;
  int64_t endMark_ = 0;
  int64_t loopStartMark_ = 0;
  bool filterOn_ = false;
  SampleVoice::Gains gains_{};
  FilterCoefficients coefficients_{};
  int32_t feedbackGain_ = 0;
};

bool SampleVoice::Render(ChannelState& channel, int32_t* buffer, int size, bool updateTick,
                         const VoiceRenderSettings& settings, MixForm* form) {
  // The caller's gain is taken where the loops apply it exactly as the caller would: a Q15
  // product of each value, which for gains from 0 to 32767 never needs the cut to 32 bits.
  const bool scaled = form != nullptr && form->gain >= 0 && form->gain <= 32767;
  // Mono output only comes with the gain applied: the caller then adds it as it is.
  const bool monoAllowed =
      form != nullptr && form->mono && (scaled || form->gain == Q15::kOne);
  VoiceRenderer renderer(*this, channel, settings, scaled ? form->gain : Q15::kOne, scaled,
                         monoAllowed);
  const bool sounded = renderer.Render(buffer, size, updateTick);
  if (form != nullptr) {
    if (scaled) {
      form->gain = Q15::kOne;
    }
    form->mono = sounded && renderer.WroteMono();
  }
  arp_.EndTick();
  return sounded;
}

void VoiceRenderer::LoadGains() {
  gains_ = v_.MakeGains();
  step_ = reverse_ ? Q15::Neg(v_.speed_) : v_.speed_;
  const ChannelFilter& filter = channel_.filter;
  coefficients_ = {filter.f, filter.q, filter.k, filter.m};
  filterOn_ = v_.cutoff_ < 0x8000 || v_.resonance_ > 0;
  // With no mix the line adds nothing, in either feedback mode.
  feedbackGain_ = v_.feedbackMode_ != 0 ? Q15::Low32(static_cast<int64_t>(v_.feedbackMix_) * 4) : 0;
  if (feedbackGain_ != 0) {
    channel_.MakeFeedbackReadable();
  }
}

void VoiceRenderer::Update() {
  const SRPRecord record = v_.CollectUpdaters(false);
  v_.speed_ = Q15::Mul(v_.baseSpeed_, record.speedMultiplier);
  v_.volume_ = Q15::Add(v_.baseVolume_, record.volumeOffset);
  v_.cutoff_ = Q15::Add(v_.baseCutoff_, record.cutoffOffset);
  v_.resonance_ = Q15::Add(v_.baseResonance_, record.resonanceOffset);
  v_.feedbackTune_ = Q15::Add(v_.baseFeedbackTune_, record.feedbackTuneOffset);
  v_.pan_ = Q15::Add(v_.basePan_, record.panOffset);
  v_.feedbackMix_ = Q15::Add(v_.baseFeedbackMix_, record.feedbackMixOffset);
  channel_.filter.Compute(v_.cutoff_, v_.resonance_, settings_.filterType,
                          settings_.filterMode == kFilterBassy);
  v_.SetupFeedback(settings_.loopMode);
  LoadGains();
}

bool VoiceRenderer::HandleEnd() {
  const bool reached = reverse_ ? frame_ < endMark_ : frame_ >= endMark_;
  if (!reached) {
    return false;
  }
  switch (settings_.loopMode) {
  case kLoopLoop:
  case kLoopOscillator:
  case kLoopLooperSync:
    frame_ = loopStartMark_;
    reverse_ = endMark_ < loopStartMark_;
    break;
  case kLoopPingPong:
    if (!reverse_) {
      if (!(endMark_ < loopStartMark_) || frame_ == endMark_ || !(frame_ < loopStartMark_)) {
        reverse_ = true;
      }
    } else if (endMark_ < loopStartMark_ || frame_ <= loopStartMark_) {
      reverse_ = false;
    }
    break;
  default: // none, slicer
    return true;
  }
  step_ = reverse_ ? Q15::Neg(v_.speed_) : v_.speed_;
  return false;
}

int64_t VoiceRenderer::FramesWithoutEnd(int64_t position) const {
  // The handling can act once the frame reaches a threshold: forward at or past it, backward
  // below it. Where the handling would only look without acting (ping pong with an end mark
  // before the loop start) the threshold is the end mark itself, which is merely cautious.
  bool forward = !reverse_;
  int64_t threshold = endMark_;
  if (settings_.loopMode == kLoopPingPong && reverse_ && !(endMark_ < loopStartMark_)) {
    threshold = std::min(loopStartMark_ + 1, endMark_);
  }
  const int64_t limit = threshold * 32768;
  return forward ? FramesBelow(position, step_, limit) : FramesAtOrAbove(position, step_, limit);
}

int32_t VoiceRenderer::Read(int64_t frame, int k) const {
  // Frames outside the sample read as its nearest frame: this is what keeps the frame after
  // the last one, and any position a command or a stored file puts outside, inside the buffer.
  if (frame < 0) {
    frame = 0;
  } else if (frame > v_.size_ - 1) {
    frame = v_.size_ - 1;
  }
  return static_cast<int32_t>(v_.samples_[frame * v_.channels_ + k]) * 32768;
}

void VoiceRenderer::PlainFrame(int32_t* out) {
  int64_t frame = frame_;
  if (v_.downsample_ > 0) {
    const int64_t mask = static_cast<int32_t>(gains_.downsampleMask);
    if (settings_.legacyDownsampling) {
      // The legacy rule masks the frame's byte offset in the sample.
      const int64_t bytesPerFrame = 2 * v_.channels_;
      frame = ((frame * bytesPerFrame) & mask) / bytesPerFrame;
    } else {
      frame = v_.startFrame_ + ((frame - v_.startFrame_) & mask);
    }
  }
  int32_t* line = channel_.feedback;
  int32_t value[2] = {0, 0};
  for (int k = 0; k < v_.channels_; k++) {
    const int32_t x0 = Read(frame, k);
    const int32_t x1 = Read(frame + 1, k);
    int32_t x;
    if (settings_.interpolation == kInterpolationNone) {
      x = fraction_ > 0x4000 ? x1 : x0;
    } else {
      x = Q15::Add(Q15::Mul(x0, 32768 - fraction_), Q15::Mul(x1, fraction_));
    }
    const int32_t fed = Q15::Mul(ClampFeedback(line[k * kLineFrames + v_.feedbackRead_]),
                                 Q15::Low32(static_cast<int64_t>(v_.feedbackMix_) * 4));
    if (v_.feedbackMode_ == 1) {
      x = Q15::Add(x, fed);
    } else if (v_.feedbackMode_ == 2) {
      x = Q15::Sub(x, fed);
    }
    x = static_cast<int32_t>(static_cast<uint32_t>(Q15::Mul(x, gains_.driveGain)) &
                             gains_.crushMask);
    x = Q15::Mul(x, gains_.volumeGain);
    if (filterOn_) {
      x = settings_.filterMode == kFilterScream
              ? Filter<kFilterScreaming>(x, channel_.filter.history[k], coefficients_)
              : Filter<kFilterNormal>(x, channel_.filter.history[k], coefficients_);
    }
    value[k] = Q15::Mul(x, gains_.attenuationGain);
  }
  const int32_t left = Q15::Mul(value[v_.channels_ - 1], gains_.gainA);
  const int32_t right = Q15::Mul(value[0], gains_.gainB);
  const int64_t t = static_cast<int64_t>(step_) + fraction_;
  frame_ += t >> 15;
  fraction_ = static_cast<int32_t>(t & 0x7FFF);
  out[0] = scaled_ ? Q15::Mul(left, outputGain_) : left;
  if (!mono_) {
    out[1] = scaled_ ? Q15::Mul(right, outputGain_) : right;
  }
  line[v_.feedbackWrite_] = left;
  line[kLineFrames + v_.feedbackWrite_] = right;
  channel_.FeedbackWritten(1);
  v_.feedbackWrite_ = v_.feedbackWrite_ == kLineFrames - 1 ? 0 : v_.feedbackWrite_ + 1;
  v_.feedbackRead_ = v_.feedbackRead_ == kLineFrames - 1 ? 0 : v_.feedbackRead_ + 1;
}

bool VoiceRenderer::Render(int32_t* buffer, int size, bool updateTick) {
  channel_.lastNote = v_.note_;
  if (v_.samples_ == nullptr || v_.finished_) {
    return false;
  }

  channel_.filter.Compute(v_.cutoff_, v_.resonance_, settings_.filterType,
                          settings_.filterMode == kFilterBassy);

  if (updateTick) {
    if (v_.activeCount_ > 0) {
      const SRPRecord record = v_.CollectUpdaters(true);
      v_.speed_ = Q15::Mul(v_.baseSpeed_, record.speedMultiplier);
      v_.volume_ = Q15::Add(v_.baseVolume_, record.volumeOffset);
      v_.pan_ = Q15::Add(v_.basePan_, record.panOffset);
    }
    if (v_.retriggerOn_) {
      if (v_.retriggerCountdown_ > 0) {
        v_.retriggerCountdown_--;
      } else {
        const int32_t span =
            Q15::Truncate(static_cast<float>(v_.retriggerAdvance_ - v_.retriggerPeriod_) *
                          settings_.framesPerTableTick);
        const int64_t shift = static_cast<int64_t>(span) * v_.speed_ / 32768;
        v_.position_ += static_cast<float>(shift);
        if (v_.position_ < 0) {
          v_.position_ = 0;
        }
        v_.retriggerCountdown_ = v_.retriggerPeriod_ - 1;
      }
    }
  }

  reverse_ = v_.reverse_ != 0;
  const int32_t whole = Q15::Truncate(v_.position_);
  frame_ = whole;
  fraction_ = Q15::Truncate((v_.position_ - static_cast<float>(whole)) * 32768.0f);
  endMark_ = reverse_ ? static_cast<int64_t>(v_.loopEnd_) : static_cast<int64_t>(v_.loopEnd_) - 1;
  loopStartMark_ = v_.loopStart_;
  v_.SetupFeedback(settings_.loopMode);
  LoadGains();
  // Both sides stay equal through the buffer when a mono voice's pan gains are equal and no
  // updater can move them.
  mono_ = monoAllowed_ && v_.channels_ == 1 && v_.activeCount_ == 0 &&
          gains_.gainA == gains_.gainB;
  const int valuesPerFrame = mono_ ? 1 : 2;

  // A downsampled frame is rounded down towards the voice's start frame; the legacy rule
  // masks byte offsets instead and stays on the plain path.
  const bool downsample = v_.downsample_ > 0;
  const bool plainOnly = settings_.referencePath || v_.size_ < 2 ||
                         (downsample && (settings_.legacyDownsampling || v_.startFrame_ < 0));
  int i = 0;
  int lastFrame = -1;
  while (i < size) {
    if (HandleEnd()) {
      v_.finished_ = 1;
      break;
    }
    if (i % kUpdatePeriod == 0 && v_.activeCount_ > 0) {
      Update();
    }
    lastFrame = i;
    int32_t* out = buffer + valuesPerFrame * i;
    const int64_t position = frame_ * 32768 + fraction_;
    int64_t frames = 0;
    if (!plainOnly && fraction_ >= 0 && fraction_ <= 0x7FFF) {
      const int64_t updateLimit =
          v_.activeCount_ > 0 ? (i / kUpdatePeriod + 1) * kUpdatePeriod : size;
      frames = std::min<int64_t>(std::min(updateLimit, static_cast<int64_t>(size)) - i,
                                 1 + FramesWithoutEnd(position + step_));
      frames = std::min(frames, FramesAtOrAbove(position, step_, 0));
      frames = std::min(frames,
                        FramesBelow(position, step_, static_cast<int64_t>(v_.size_ - 1) * 32768));
      if (downsample) {
        // Rounded down, a frame stays at or above the start frame when it is there already,
        // and moves down by less than 2^downsample frames below it: the frames read stay
        // inside the sample from frame min(start, 2^downsample) on.
        const int64_t lowest =
            std::min<int64_t>(v_.startFrame_, int64_t{1} << std::min<int>(v_.downsample_, 31));
        frames = std::min(frames, FramesAtOrAbove(position, step_, lowest * 32768));
      }
    }
    const bool feedback = feedbackGain_ != 0;
    const bool shape = !(gains_.driveGain == 0x8000 && gains_.crushMask == 0xFFFFFFFFu);
    int filter = kFilterOff;
    if (filterOn_) {
      const bool scream = settings_.filterMode == kFilterScream;
      if (coefficients_.m == 0) {
        filter = scream ? kFilterScreamingDirect : kFilterNormalDirect;
      } else {
        filter = scream ? kFilterScreaming : kFilterNormal;
      }
    }
    // The loops leave out the cuts to 32 bits after the gains, which is exact only for gains
    // from -32767 to 32768 (a volume stored above 256 is not).
    if (!InGainRange(gains_.volumeGain) || !InGainRange(gains_.attenuationGain)) {
      frames = 0;
    }
    if (frames <= 0) {
      PlainFrame(out);
      i++;
      continue;
    }
    Run run;
    run.samples = v_.samples_;
    run.position = position;
    run.step = step_;
    run.out = out;
    run.line = channel_.feedback;
    run.write = v_.feedbackWrite_;
    run.read = v_.feedbackRead_;
    run.feedbackGain = feedbackGain_;
    run.feedbackSubtract = v_.feedbackMode_ == 2;
    run.history = channel_.filter.history;
    run.wideHold = &channel_.filter.wideHold;
    run.coefficients = coefficients_;
    run.gains = gains_;
    run.outputGain = outputGain_;
    run.startFrame = v_.startFrame_;
    bool finalForm = false;
    // The frames between the line's read and write positions: a frame reads what the frame
    // that many frames earlier wrote.
    const int delay = run.write == run.read ? kLineFrames
                                            : (run.write - run.read + kLineFrames) % kLineFrames;
    const bool planar = feedback && filter != kFilterOff && delay >= kPlanarFrames;
    const RunFunction function =
        PickRun(v_.channels_, downsample, settings_.interpolation != kInterpolationNone, feedback,
                filter, shape, gains_, outputGain_, scaled_, mono_, planar, finalForm);
    if (!finalForm && mono_) {
      // Stereo from the run, taken to mono afterwards: frame j's values, at 2j and 2j + 1 from
      // frame i on, are equal, and the one kept moves down to i + j, which the run's values
      // for frames after j do not use.
      run.out = buffer + 2 * i;
    }
    function(run, static_cast<int>(frames));
    if (!finalForm) {
      const int count = static_cast<int>(frames);
      if (mono_) {
        const int32_t* stereo = buffer + 2 * i;
        for (int j = 0; j < count; j++) {
          out[j] = stereo[2 * j];
        }
      }
      if (scaled_) {
        ScaleValues(out, valuesPerFrame * count, outputGain_);
      }
    }
    frame_ = run.position >> 15;
    fraction_ = static_cast<int32_t>(run.position & 0x7FFF);
    v_.feedbackWrite_ = run.write;
    v_.feedbackRead_ = run.read;
    channel_.FeedbackWritten(static_cast<int>(frames));
    i += static_cast<int>(frames);
    lastFrame = i - 1;
  }
  if (i < size) {
    // A voice that finished inside the buffer leaves the rest of it silent.
    SYS_MEMSET(buffer + valuesPerFrame * i, 0, static_cast<size_t>(size - i) * 4 * valuesPerFrame);
  }
  if (lastFrame >= 0) {
    v_.updateCountdown_ = kUpdatePeriod - 1 - lastFrame % kUpdatePeriod;
  }
  v_.reverse_ = reverse_ ? 1 : 0;
  v_.position_ = static_cast<float>(frame_) + static_cast<float>(fraction_) * (1.0f / 32768.0f);
  return true;
}
