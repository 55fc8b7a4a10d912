// The device's render thread; see the header for threads.
#include "Platform/SDLAudioDriverThread.h"

#include "Platform/SDLAudioDriver.h"

SDLAudioDriverThread::SDLAudioDriverThread(SDLAudioDriver& driver, SysSemaphore* semaphore)
    : driver_(driver), semaphore_(semaphore) {}

SDLAudioDriverThread::~SDLAudioDriverThread() = default;

bool SDLAudioDriverThread::Execute() {
  while (!IsTerminationRequested()) {
    semaphore_->Wait();
    // The wake that ends the thread renders nothing.
    if (IsTerminationRequested()) {
      break;
    }
    driver_.RenderTick();
  }
  return true;
}

void SDLAudioDriverThread::RequestTermination() {
  SysThread::RequestTermination();
  semaphore_->Post();
}

void SDLAudioDriverThread::Post() { semaphore_->Post(); }
