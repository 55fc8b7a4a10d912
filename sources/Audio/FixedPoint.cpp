// Conversion of a rendered tick to 16 bits; render thread.
#include "Audio/FixedPoint.h"

#include <cstring>

bool ConvertTickTo16(const int32_t* mix, int frameCount, bool hasSound, bool interleaved,
                     int16_t* out) {
  if (frameCount <= 0) {
    return false;
  }
  if (!hasSound) {
    std::memset(out, 0, static_cast<size_t>(frameCount) * 4);
    return false;
  }
  bool clipped = false;
  const int count = frameCount * 2;
  if (interleaved) {
    for (int i = 0; i < count; i++) {
      out[i] = SaturateTo16(mix[i], clipped);
    }
  } else {
    for (int i = 0; i < frameCount; i++) {
      out[i] = SaturateTo16(mix[2 * i], clipped);
      out[frameCount + i] = SaturateTo16(mix[2 * i + 1], clipped);
    }
  }
  return clipped;
}
