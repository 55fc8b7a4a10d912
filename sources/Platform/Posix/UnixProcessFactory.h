// Threads and semaphores on POSIX threads, for systems without SDL threads. Not installed by
// the console's start-up.
#pragma once

#include "System/Process/Process.h"

#include <semaphore.h>

class UnixSysSemaphore : public SysSemaphore {
public:
  explicit UnixSysSemaphore(int initialCount);
  ~UnixSysSemaphore() override;
  int Wait() override;
  int Post() override;

private:
  sem_t semaphore_;
  bool valid_;
};

class UnixProcessFactory : public SysProcessFactory {
public:
  bool BeginThread(SysThread& thread) override;
  SysSemaphore* CreateNewSemaphore(int initialCount, int maximumCount) override;
};
