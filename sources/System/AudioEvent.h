// What an audio output and its device driver tell their observers: a tick is to be rendered
// (render thread), or the device consumed a block (the device's thread). The mixing service
// renders on the first. A driver with a real device also tells its device clock: when a
// queued tick is taken for the device and when a block goes to the device, with the frames of
// the device's stream; the MIDI service releases each tick's messages by that clock.
#pragma once

#include "Foundation/T_Subject.h"

#include <cstdint>

enum class AudioEvent { kBlockPlayed = 0, kRenderTick = 1 };

using AudioEventObserver = T_Observer<AudioEvent>;
using AudioEventSubject = T_Subject<AudioEvent>;

// One event of a sound device's clock, on the device's thread. Frames count the device's
// stream since the driver started: pre-buffered silence, ticks and underrun silence alike.
struct DeviceClockEvent {
  enum Kind { kTickStaged = 0, kDeviceBlock = 1 };
  Kind kind = kDeviceBlock;
  // kTickStaged: the serial number the driver gave the tick when it was queued.
  long tick = -1;
  // kTickStaged: the device frame of the tick's first frame. kDeviceBlock: the frames handed
  // to the device so far, the block just handed over included.
  int64_t frame = 0;
  // kDeviceBlock: the frames of that block.
  int frames = 0;
};

using DeviceClockObserver = T_Observer<DeviceClockEvent>;
using DeviceClockSubject = T_Subject<DeviceClockEvent>;
