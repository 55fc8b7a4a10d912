// The mixing graph's vector sums and its conversion of a tick to 16 bits, built on the Q15
// helpers. Inside the graph a sample is a signed 32-bit value holding a 16-bit sample scaled
// by 32768; gains are Q15 (0x8000 = 1.0). Any thread.
#pragma once

#include "Foundation/Q15.h"

#include <cstdint>

// One input of a scaled sum: graph values and the Q15 gain they are taken at. A mono source
// holds one value per frame, the value of both sides of the frame.
struct ScaledSource {
  const int32_t* values;
  int32_t gain;
  bool mono = false;
};

// out[i] = the wrapping 32-bit sum, over the sources, of Q15::Mul(values[i], gain) (values[i /
// 2] for a mono source), for every i below count, which is even when a source is mono. Each
// source is scaled and cut to 32 bits on its own, exactly as a node that applies its volume
// and is then added to its parent's sum; a source at unity gain adds its values unchanged. A
// source may be out itself, stereo or mono (each value is read before a value it is summed
// into is written); sources must not otherwise overlap out.
void SumScaled(int32_t* out, const ScaledSource* sources, int sourceCount, int count);

// The same sum one value at a time, without vector instructions: the reference that the
// vector form is tested against, and the form used where no vector form is built.
void SumScaledPlain(int32_t* out, const ScaledSource* sources, int sourceCount, int count);

// Converts one tick of 2 × frameCount graph values to 16 bits. Interleaved output is
// L, R, L, R …; planar output puts the frameCount left samples first, then the right ones.
// Without sound the first frameCount × 2 samples become zero. Returns whether any sample
// saturated.
bool ConvertTickTo16(const int32_t* mix, int frameCount, bool hasSound, bool interleaved,
                     int16_t* out);
