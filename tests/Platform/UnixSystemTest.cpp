// The POSIX system object's clock.
#include "Platform/Posix/UnixSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(UnixSystemClock, StartsBelowASecondAndCountsMilliseconds) {
  UnixSystem system;
  int32_t first = system.GetClock();
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int32_t later = system.GetClock();
  // 5 ms of slack below the sleep allow for rounding. A clock counting seconds or microseconds
  // would fall outside 45 to 999.
  EXPECT_GE(later - first, 45);
  EXPECT_LT(later - first, 1000);
  EXPECT_EQ(system.GetBatteryLevel(), -1);
}

} // namespace
