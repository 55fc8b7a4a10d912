// Filter coefficients of one song channel. Render thread, under the mixing lock.
#include "Player/Voice/ChannelFilter.h"

#include "Foundation/Q15.h"

#include <cmath>

namespace {
// 0.6 and 3.1 as the fixed-point constants of the bassy curve.
constexpr int32_t kBassyOffset = 0x4CCC;
constexpr int32_t kBassyScale = 0x18CCC;
constexpr float kLn10 = 2.30258512f;
} // namespace

void ChannelFilter::Compute(int32_t cutoff, int32_t resonance, int32_t type, bool bassy) {
  m = Q15::Low32(static_cast<int64_t>(type) * 128);
  k = Q15::Add(Q15::Mul(Q15::Sub(0x8000, cutoff), 0x320000), Q15::Mul(cutoff, 0x9C40000));
  if (cutoff != cachedCutoff) {
    cachedCutoff = cutoff;
    if (bassy) {
      // 10^(0.6 + 3.1 c / 32768): the exponent in Q15, the power in float.
      const int32_t exponent = Q15::Add(kBassyOffset, Q15::Mul(kBassyScale, cutoff));
      const float power = expf(static_cast<float>(exponent) / 32768.0f * kLn10);
      f = Q15::Mul(Q15::Truncate(power * 32768.0f), 1);
    } else {
      f = Q15::Mul(cutoff, cutoff);
    }
  }
  if (resonance != cachedResonance) {
    cachedResonance = resonance;
    const int32_t u = Q15::Sub(0x8000, resonance);
    q = Q15::Sub(0x8000, Q15::Mul(u, Q15::Mul(u, u)));
  }
}

void ChannelFilter::ResetCoefficients() {
  if (cachedCutoff != kInitialCutoff) {
    cachedCutoff = kInitialCutoff;
    f = 0x8000;
  }
  if (cachedResonance != 0) {
    cachedResonance = 0;
    q = 0;
  }
  k = kInitialK;
  m = 0;
}
