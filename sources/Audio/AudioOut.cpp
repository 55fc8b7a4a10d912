// Tick length with the carried fraction; render thread.
#include "Audio/AudioOut.h"

#include "Model/Project/SyncMaster.h"

int AudioOut::GetPlaySampleCount() {
  float x = SyncMaster::GetInstance()->GetFramesPerTick() + carriedFraction_;
  // Also catches a tick length that is not a number or infinite (a tempo of 0), whose
  // conversion to int would be undefined.
  if (!(x >= 0.0f)) {
    carriedFraction_ = 0.0f;
    return 0;
  }
  if (!(x < static_cast<float>(kMaxTickFrames))) {
    carriedFraction_ = 0.0f;
    return kMaxTickFrames;
  }
  int frames = static_cast<int>(x);
  carriedFraction_ = x - static_cast<float>(frames);
  return frames;
}
