/*
 * Runs a SysThread on a detached SDL thread and wraps an SDL semaphore. If SDL can't create the
 * semaphore the handle stays null, and Wait and Post then return 1 at once, where SDL reports
 * success as 0.
 */
#include "Platform/SDLProcessFactory.h"

#include <SDL.h>

SDLSysSemaphore::SDLSysSemaphore() : semaphore_(SDL_CreateSemaphore(0)) {}

SDLSysSemaphore::~SDLSysSemaphore() {
  if (semaphore_ != nullptr) {
    SDL_DestroySemaphore(semaphore_);
  }
}

int SDLSysSemaphore::Wait() { return semaphore_ != nullptr ? SDL_SemWait(semaphore_) : 1; }

int SDLSysSemaphore::Post() { return semaphore_ != nullptr ? SDL_SemPost(semaphore_) : 1; }

namespace {
int Run(void* data) {
  SysThread::Trampoline(static_cast<SysThread*>(data));
  return 0;
}
} // namespace

// SDL gets only the address of the thread object, so the object must still exist when Run starts.
bool SDLProcessFactory::BeginThread(SysThread& thread) {
  SDL_Thread* handle = SDL_CreateThread(Run, "velmora", &thread);
  if (handle == nullptr) {
    return false;
  }
  // The thread's end is seen through its finished flag; nobody joins it.
  SDL_DetachThread(handle);
  return true;
}

SysSemaphore* SDLProcessFactory::CreateNewSemaphore(int initialCount, int maximumCount) {
  (void)initialCount;
  (void)maximumCount;
  return new SDLSysSemaphore();
}
