// How a caller of the mixing graph takes a buffer that a node, an instrument or a voice has
// rendered for it. On entry the caller states the gain it applies to the result and whether it
// can take a mono buffer; on return the renderer says which gain is still to be applied and
// whether the buffer is mono. Render thread, under the mixing lock.
#pragma once

#include <cstdint>

struct MixForm {
  // Q15 (0x8000 = 1.0): on entry the gain the caller applies to every value of the result
  // (the 64-bit product shifted right by 15, low 32 bits); on return the part of it the
  // renderer left to the caller, 0x8000 when it applied the gain itself.
  int32_t gain = 0x8000;
  // On entry: the caller can take mono. On return: the buffer holds one value per frame, the
  // value of both its sides, instead of a left and a right value.
  bool mono = false;
};
