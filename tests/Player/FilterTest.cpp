// Coefficients of the channel filter and their cache.
#include "Player/Voice/ChannelFilter.h"

#include <gtest/gtest.h>

TEST(ChannelFilter, StartsOpenAndKeepsFAndQWhileCutoffAndResonanceAreUnchanged) {
  ChannelFilter filter;
  filter.Compute(0x8000, 0, 0x40, false);
  EXPECT_EQ(filter.f, 0x8000);
  EXPECT_EQ(filter.q, 0);
  EXPECT_EQ(filter.k, 0x9C40000); // 5000.0 at full cutoff
  EXPECT_EQ(filter.m, 0x40 * 128);
}

TEST(ChannelFilter, OriginalCutoffIsTheSquareAndResonanceTheCubicCurve) {
  ChannelFilter filter;
  filter.Compute(16448, 0x4000, 0, false);
  EXPECT_EQ(filter.f, 16448 * 16448 >> 15); // 8256
  // u = 0.5: q = 1 - u^3 = 0.875
  EXPECT_EQ(filter.q, 0x7000);
  // K runs linearly from 100.0 at cutoff 0 to 5000.0 at full cutoff.
  filter.Compute(0, 0x4000, 0, false);
  EXPECT_EQ(filter.k, 100 * 32768);
  EXPECT_EQ(filter.f, 0);
}

TEST(ChannelFilter, BassyCutoffRunsFromThreeToFiveThousandEleven) {
  ChannelFilter filter;
  filter.Compute(0, 0, 0, true);
  EXPECT_EQ(filter.f, 3); // 10^0.6 truncated
  filter.Compute(0x4000, 0, 0, true);
  EXPECT_GT(filter.f, 3);
  EXPECT_LT(filter.f, 5011);
  filter.Compute(0x8000, 0, 0, true);
  EXPECT_EQ(filter.f, 5011); // 10^3.7 truncated
}

TEST(ChannelFilter, TheCacheIgnoresACharacterChangeAtTheSameCutoff) {
  ChannelFilter filter;
  filter.Compute(1000, 0, 0, true);
  const int32_t bassy = filter.f;
  filter.Compute(1000, 0, 0, false);
  EXPECT_EQ(filter.f, bassy);
  filter.Compute(1001, 0, 0, false);
  EXPECT_EQ(filter.f, 1001 * 1001 >> 15);
}

TEST(ChannelFilter, ResetRestoresOnlyWhatTheCacheSaysChanged) {
  ChannelFilter filter;
  // Bassy at full cutoff: the cache holds 0x8000 but f is the bassy value.
  filter.Compute(100, 0x100, 0x20, true);
  filter.Compute(0x8000, 0x100, 0x20, true);
  filter.history[0] = {11, 22, 33};
  filter.ResetCoefficients();
  EXPECT_EQ(filter.f, 5011); // cached cutoff was 0x8000: f is kept
  EXPECT_EQ(filter.cachedResonance, 0);
  EXPECT_EQ(filter.q, 0);
  EXPECT_EQ(filter.k, 0x9C40000);
  EXPECT_EQ(filter.m, 0);
  EXPECT_EQ(filter.history[0].band, 22); // histories are never cleared

  filter.Compute(2000, 0, 0, false);
  filter.ResetCoefficients();
  EXPECT_EQ(filter.cachedCutoff, 0x8000);
  EXPECT_EQ(filter.f, 0x8000);
}
