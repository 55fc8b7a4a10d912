// The render thread of the sound device: each post of its semaphore (one per tick the device
// consumed) asks the output for one more tick. Started and stopped by SDLAudioDriver on the
// main thread; the body runs on its own thread.
#pragma once

#include "System/Process/Process.h"

#include <memory>

class SDLAudioDriver;

class SDLAudioDriverThread : public SysThread {
public:
  // Takes ownership of the semaphore, which lives as long as this object: the audio
  // handler may post it until the device is paused, after the body has ended.
  SDLAudioDriverThread(SDLAudioDriver& driver, SysSemaphore* semaphore);
  ~SDLAudioDriverThread() override;

  bool Execute() override;
  // Sets the termination flag and wakes the body.
  void RequestTermination() override;
  void Post();

private:
  SDLAudioDriver& driver_;
  std::unique_ptr<SysSemaphore> semaphore_;
};
