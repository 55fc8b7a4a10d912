// A fixed pseudo-random sequence (xorshift), the same on every machine, for the stress tests.
#pragma once

#include <cstdint>

class TestRandom {
public:
  explicit TestRandom(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int Range(int low, int high) { return low + static_cast<int>(Next() % (high - low + 1)); }
  bool Chance(int percent) { return Range(0, 99) < percent; }

private:
  uint32_t state_;
};
