// A system object whose clock the test sets; memory comes from the C library. Tests only.
#pragma once

#include "System/System.h"

#include <cstdlib>
#include <cstring>

class ClockSystem : public System {
public:
  int32_t GetClock() override { return now; }
  int32_t GetBatteryLevel() override { return battery; }
  void* Malloc(size_t size) override { return std::malloc(size); }
  void Free(void* pointer) override { std::free(pointer); }
  void Memset(void* pointer, int value, size_t size) override { std::memset(pointer, value, size); }
  void* Memcpy(void* destination, const void* source, size_t size) override {
    return std::memcpy(destination, source, size);
  }
  void PostQuitMessage() override { quitPosted++; }

  int32_t now = 0;
  // Percent; -1 when no level is known.
  int32_t battery = -1;
  int quitPosted = 0;
};
