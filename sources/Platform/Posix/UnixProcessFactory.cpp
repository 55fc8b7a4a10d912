/*
 * Wraps an unnamed POSIX semaphore and starts detached threads that enter SysThread::Trampoline.
 * Nothing here joins a thread, so the SysThread must outlive its body and its end has to be learnt
 * through that object.
 */
#include "Platform/Posix/UnixProcessFactory.h"

#include <cerrno>
#include <pthread.h>

UnixSysSemaphore::UnixSysSemaphore(int initialCount)
    : valid_(sem_init(&semaphore_, 0, initialCount < 0 ? 0 : initialCount) == 0) {}

UnixSysSemaphore::~UnixSysSemaphore() {
  if (valid_) {
    sem_destroy(&semaphore_);
  }
}

int UnixSysSemaphore::Wait() {
  if (!valid_) {
    return 1;
  }
  int result;
  // A signal can interrupt the wait before a unit was taken, so EINTR waits again.
  do {
    result = sem_wait(&semaphore_);
  } while (result != 0 && errno == EINTR);
  return result;
}

int UnixSysSemaphore::Post() { return valid_ ? sem_post(&semaphore_) : 1; }

namespace {
void* Run(void* data) {
  SysThread::Trampoline(static_cast<SysThread*>(data));
  return nullptr;
}
} // namespace

bool UnixProcessFactory::BeginThread(SysThread& thread) {
  pthread_t handle;
  if (pthread_create(&handle, nullptr, Run, &thread) != 0) {
    return false;
  }
  pthread_detach(handle);
  return true;
}

SysSemaphore* UnixProcessFactory::CreateNewSemaphore(int initialCount, int maximumCount) {
  (void)maximumCount;
  return new UnixSysSemaphore(initialCount);
}
