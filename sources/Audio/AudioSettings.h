// The settings an audio driver is built with; a plain record copied by value.
#pragma once

#include <string>

struct AudioSettings {
  std::string audioAPI;
  std::string audioDevice;
  // Device block size in frames.
  int bufferSize = 1024;
  // Silent device blocks queued when the output starts; they set the latency.
  int preBufferCount = 8;
};
