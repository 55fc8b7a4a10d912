/*
 * Forwards memory operations to the installed System, or to the C library while there is none. The
 * choice is made anew on each call.
 */
#include "System/System.h"

#include <cstdlib>
#include <cstring>

void* SYS_MALLOC(size_t size) {
  System* system = System::GetInstance();
  return system != nullptr ? system->Malloc(size) : std::malloc(size);
}

// A block allocated before a System was installed may be released through it afterwards, so its
// Free must accept blocks from malloc.
void SYS_FREE(void* pointer) {
  System* system = System::GetInstance();
  if (system != nullptr) {
    system->Free(pointer);
  } else {
    std::free(pointer);
  }
}

void SYS_MEMSET(void* pointer, int value, size_t size) {
  System* system = System::GetInstance();
  if (system != nullptr) {
    system->Memset(pointer, value, size);
  } else {
    std::memset(pointer, value, size);
  }
}

void SYS_MEMCPY(void* destination, const void* source, size_t size) {
  System* system = System::GetInstance();
  if (system != nullptr) {
    system->Memcpy(destination, source, size);
  } else {
    std::memcpy(destination, source, size);
  }
}
