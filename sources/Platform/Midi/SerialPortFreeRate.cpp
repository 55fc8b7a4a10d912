// The free serial port rate; see SerialPortRate.h for threads. The kernel's termios2 record
// cannot share a file with the C library's termios.h, so this file uses the kernel's headers
// and the raw ioctl alone.
#include "Platform/Midi/SerialPortRate.h"

#if defined(__linux__)
#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int descriptor, unsigned long request, ...);

bool SerialPortRate::SetFreeRate(int descriptor, int rate) {
  struct termios2 settings;
  if (ioctl(descriptor, TCGETS2, &settings) != 0) {
    return false;
  }
  settings.c_cflag &= ~CBAUD;
  settings.c_cflag |= BOTHER;
  settings.c_ispeed = static_cast<speed_t>(rate);
  settings.c_ospeed = static_cast<speed_t>(rate);
  return ioctl(descriptor, TCSETS2, &settings) == 0;
}

int SerialPortRate::GetFreeRate(int descriptor) {
  struct termios2 settings;
  if (ioctl(descriptor, TCGETS2, &settings) != 0) {
    return -1;
  }
  return static_cast<int>(settings.c_ospeed);
}
#else
bool SerialPortRate::SetFreeRate(int, int) {
  return false;
}
int SerialPortRate::GetFreeRate(int) {
  return -1;
}
#endif
