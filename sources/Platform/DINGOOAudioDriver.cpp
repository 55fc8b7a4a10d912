// The console's sound device; see the header for threads.
#include "Platform/DINGOOAudioDriver.h"

#include "Foundation/NumberText.h"
#include "System/Config.h"
#include "System/Console/Trace.h"

#include <fcntl.h>
#include <linux/soundcard.h>
#include <sys/ioctl.h>
#include <unistd.h>

DINGOOAudioDriver::DINGOOAudioDriver(const AudioSettings& settings) : SDLAudioDriver(settings) {
  // The OSS mixer's volume is a percentage.
  volume_ = Config::GetInstance()->GetIntValue("VOLUME", 65, 0, 100);
}

DINGOOAudioDriver::~DINGOOAudioDriver() {
  StopDriver();
  CloseDriver();
}

bool DINGOOAudioDriver::InitDriver() {
  bool opened = SDLAudioDriver::InitDriver();
  // The mixer stays open across repeated calls, and failing to open it is only logged: the result
  // reports the SDL device alone.
  if (mixer_ < 0) {
    mixer_ = open("/dev/mixer", O_RDWR);
    if (mixer_ < 0) {
      Trace::Error("Can t open volume mixer");
    }
  }
  return opened;
}

void DINGOOAudioDriver::CloseDriver() {
  if (mixer_ >= 0) {
    close(mixer_);
    // Marks the mixer closed, so the destructor's call after an earlier CloseDriver does not close
    // the descriptor twice.
    mixer_ = -1;
  }
  SDLAudioDriver::CloseDriver();
}

void DINGOOAudioDriver::SetVolume(int volume) {
  volume_ = volume;
  Trace::Debug("Setting volume to %d", volume);
  if (mixer_ >= 0) {
    // OSS takes the left volume in the low byte and the right in the next; 257 is 0x0101, so 65
    // (0x41) becomes 0x4141.
    int value = volume * 257;
    ioctl(mixer_, SOUND_MIXER_WRITE_VOLUME, &value);
  }
}
