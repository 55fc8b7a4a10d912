#include "Platform/Posix/UnixSystem.h"

#include <cstdlib>
#include <cstring>
#include <sys/time.h>

int32_t UnixSystem::GetClock() {
  struct timeval now;
  gettimeofday(&now, nullptr);
  // The seconds of the first reading in the process; the first call thus answers the
  // milliseconds within that second.
  static const long origin = now.tv_sec;
  return static_cast<int32_t>((now.tv_sec - origin) * 1000 + now.tv_usec / 1000);
}

void* UnixSystem::Malloc(size_t size) { return std::malloc(size); }
void UnixSystem::Free(void* pointer) { std::free(pointer); }
void UnixSystem::Memset(void* pointer, int value, size_t size) {
  std::memset(pointer, value, size);
}
void* UnixSystem::Memcpy(void* destination, const void* source, size_t size) {
  return std::memcpy(destination, source, size);
}
