// A node of the mixing graph. Render thread, under the mixing lock.
#pragma once

#include "Audio/FixedPoint.h"
#include "System/MixForm.h"

#include <cstdint>

class AudioModule {
public:
  virtual ~AudioModule() = default;
  // Renders frameCount stereo frames (two signed 32-bit values each, 16-bit samples scaled
  // by 32768) into buffer. True when the module wrote sound into all of them; false when it
  // wrote nothing usable, in which case the buffer's contents are undefined.
  virtual bool Render(int32_t* buffer, int frameCount) = 0;

  // Renders like Render, with a Q15 gain on every value that is shared between the module
  // and its caller, and possibly in mono (MixForm). On entry, form.gain is the gain the caller
  // applies to the module's output (Q15::Mul of each value). The module may apply it
  // itself, as its own last step, and set it to unity; or leave it and hand up instead a gain
  // it has not applied yet. After a true result the caller's value is Q15::Mul(value,
  // form.gain) for every value of buffer, which holds frameCount mono values when form.mono
  // came back set (only when the caller allowed it). So a node that sums several children
  // applies their gains inside its one summing pass, and a voice can fold its bus's volume
  // into the loop that computes it. The default renders completely in stereo and leaves the
  // caller's gain to the caller.
  virtual bool RenderScaled(int32_t* buffer, int frameCount, MixForm& form) {
    form.mono = false;
    return Render(buffer, frameCount);
  }
};
