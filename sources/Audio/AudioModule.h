// A node of the mixing graph. Render thread, under the mixing lock.
#pragma once

#include "Audio/FixedPoint.h"

#include <cstdint>

class AudioModule {
public:
  virtual ~AudioModule() = default;
  // Renders frameCount stereo frames (two signed 32-bit values each, 16-bit samples scaled
  // by 32768) into buffer. True when the module wrote sound into all of them; false when it
  // wrote nothing usable, in which case the buffer's contents are undefined.
  virtual bool Render(int32_t* buffer, int frameCount) = 0;

  // Renders like Render, but may leave its last step, a Q15 gain on every value, to the
  // caller: after a true result the module's output is Q15::Mul(value, gain) for every
  // value of buffer. A node that sums several children applies their gains inside its own
  // sum instead of each child making a pass of its own. The default renders completely and
  // leaves unity.
  virtual bool RenderUnscaled(int32_t* buffer, int frameCount, int32_t& gain) {
    gain = Q15::kOne;
    return Render(buffer, frameCount);
  }
};
