#include "System/Process/Process.h"

bool SysThread::Start() {
  // The flags are cleared here rather than on the new thread, so a termination requested
  // right after Start is never lost.
  terminateRequested_ = false;
  finished_ = false;
  SysProcessFactory* factory = SysProcessFactory::GetInstance();
  return factory != nullptr && factory->BeginThread(*this);
}

void SysThread::Trampoline(SysThread* thread) {
  try {
    thread->Execute();
  } catch (...) {
    // A body that throws still ends its thread as finished, so a waiter returns.
  }
  thread->finished_ = true;
}

SysSemaphore* SysSemaphore::Create(int initialCount, int maximumCount) {
  SysProcessFactory* factory = SysProcessFactory::GetInstance();
  return factory != nullptr ? factory->CreateNewSemaphore(initialCount, maximumCount) : nullptr;
}
