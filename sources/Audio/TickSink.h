// A destination of rendered ticks for outputs that are pulled rather than driven by a
// device: a WAV file, a hash, a capture buffer for tests. Called on the thread that pulls
// the tick, under the mixing lock.
#pragma once

#include <cstdint>

class I_TickSink {
public:
  virtual ~I_TickSink() = default;
  // frameCount interleaved 16-bit stereo frames, converted exactly as for the device;
  // clipped tells whether any sample of the tick saturated.
  virtual void AddTick(const int16_t* frames, int frameCount, bool clipped) = 0;
  // Where the output may convert the coming tick of frameCount frames, so that AddTick then
  // finds them in place and the sink copies nothing; none (the default) has the output
  // convert into its own buffer.
  virtual int16_t* TickBuffer(int frameCount) {
    (void)frameCount;
    return nullptr;
  }
};
