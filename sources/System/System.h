// The platform's system object: clock, battery, memory and the quit request. One instance
// is installed at start-up and reached through T_Factory<System>::GetInstance().
#pragma once

#include "Foundation/T_Factory.h"

#include <cstddef>
#include <cstdint>

class System : public T_Factory<System> {
public:
  virtual ~System() = default;
  // Milliseconds since the first call.
  virtual int32_t GetClock() = 0;
  // Percent, or -1 when no level is available.
  virtual int32_t GetBatteryLevel() = 0;
  virtual void* Malloc(size_t size) = 0;
  virtual void Free(void* pointer) = 0;
  virtual void Memset(void* pointer, int value, size_t size) = 0;
  virtual void* Memcpy(void* destination, const void* source, size_t size) = 0;
  virtual void PostQuitMessage() = 0;
};

// Memory for the model's arrays comes from the installed system; code that runs before one
// is installed (tests, tools) falls back to the C library, which is what every system uses.
void* SYS_MALLOC(size_t size);
void SYS_FREE(void* pointer);
void SYS_MEMSET(void* pointer, int value, size_t size);
void SYS_MEMCPY(void* destination, const void* source, size_t size);
