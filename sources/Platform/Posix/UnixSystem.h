// The system object on POSIX without SDL: the wall clock in milliseconds from the first
// reading, the C library's memory functions, no battery. The tools and tests install it;
// the program installs the console's QZSDLSystem, which adds the quit request of its event
// loop. Any thread.
#pragma once

#include "System/System.h"

#include <cstdint>

class UnixSystem : public System {
public:
  // The wall clock: the first call keeps the seconds as the origin and answers the
  // milliseconds within that second; later calls answer the milliseconds since the origin's
  // second began.
  int32_t GetClock() override;
  int32_t GetBatteryLevel() override { return -1; }
  void* Malloc(size_t size) override;
  void Free(void* pointer) override;
  void Memset(void* pointer, int value, size_t size) override;
  void* Memcpy(void* destination, const void* source, size_t size) override;
  // Without an event loop there is nothing to end.
  void PostQuitMessage() override {}
};
