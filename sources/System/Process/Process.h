// Threads and counting semaphores, made by the installed process factory, and the mutex
// that guards the mixing of each tick.
#pragma once

#include "Foundation/T_Factory.h"

#include <atomic>
#include <mutex>

class SysThread {
public:
  virtual ~SysThread() = default;
  virtual void RequestTermination() { terminateRequested_ = true; }
  // The thread body.
  virtual bool Execute() = 0;

  // Hands the thread to the installed factory; false when no thread could be started.
  bool Start();
  bool IsTerminationRequested() const { return terminateRequested_; }
  bool IsFinished() const { return finished_; }

  // Runs the body on the calling thread and sets finished afterwards, even when the body
  // throws. The factories start their threads on it.
  static void Trampoline(SysThread* thread);

private:
  std::atomic<bool> terminateRequested_{false};
  std::atomic<bool> finished_{false};
};

class SysSemaphore {
public:
  virtual ~SysSemaphore() = default;
  virtual int Wait() = 0;
  // Placeholders that never block.
  virtual int TryWait() { return 0; }
  virtual int WaitTimeout(int milliseconds) {
    (void)milliseconds;
    return 0;
  }
  virtual int Post() = 0;

  // A new semaphore from the installed factory, owned by the caller; none without a factory.
  static SysSemaphore* Create(int initialCount, int maximumCount);
};

class SysProcessFactory : public T_Factory<SysProcessFactory> {
public:
  virtual ~SysProcessFactory() = default;
  virtual bool BeginThread(SysThread& thread) = 0;
  virtual SysSemaphore* CreateNewSemaphore(int initialCount, int maximumCount) = 0;
};

// A mutual-exclusion lock that the thread holding it may take again: the mixing lock is held
// around a whole window event or command, and the player's start and stop inside it take it
// too. The standard library's suits every platform we run on.
class SysMutex {
public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }

private:
  std::recursive_mutex mutex_;
};

class SysMutexLocker {
public:
  explicit SysMutexLocker(SysMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~SysMutexLocker() { mutex_.Unlock(); }
  SysMutexLocker(const SysMutexLocker&) = delete;
  SysMutexLocker& operator=(const SysMutexLocker&) = delete;

private:
  SysMutex& mutex_;
};
