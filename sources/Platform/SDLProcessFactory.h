// Threads and semaphores on SDL. The semaphore starts at 0 whatever count is asked for, and
// its maximum is not enforced.
#pragma once

#include "System/Process/Process.h"

struct SDL_semaphore;

class SDLSysSemaphore : public SysSemaphore {
public:
  SDLSysSemaphore();
  ~SDLSysSemaphore() override;
  int Wait() override;
  int Post() override;

private:
  SDL_semaphore* semaphore_;
};

class SDLProcessFactory : public SysProcessFactory {
public:
  bool BeginThread(SysThread& thread) override;
  SysSemaphore* CreateNewSemaphore(int initialCount, int maximumCount) override;
};
