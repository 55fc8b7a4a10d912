// A node of the mixing graph. Render thread, under the mixing lock.
#pragma once

#include <cstdint>

class AudioModule {
public:
  virtual ~AudioModule() = default;
  // Renders frameCount stereo frames (two signed 32-bit values each, 16-bit samples scaled
  // by 32768) into buffer. True when the module wrote sound into all of them; false when it
  // wrote nothing usable, in which case the buffer's contents are undefined.
  virtual bool Render(int32_t* buffer, int frameCount) = 0;
};
