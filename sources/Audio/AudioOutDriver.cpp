// The device output; see the header for threads.
#include "Audio/AudioOutDriver.h"

#include "Audio/FixedPoint.h"
#include "System/System.h"

// Each Trigger renders one tick of the graph into the 32-bit mix buffer, converts it to 16 bits
// and queues it on the driver. Init must succeed first because it allocates both buffers, and
// Close stops playback before freeing them. The constructor subscribes to the driver, whose
// notices OnNotify passes on.
AudioOutDriver::AudioOutDriver(AudioDriver* driver) : driver_(driver) {
  driver_->AddObserver(*this);
}

AudioOutDriver::~AudioOutDriver() {
  Stop();
  Close();
  driver_->RemoveObserver(*this);
}

bool AudioOutDriver::Init() {
  if (open_) {
    return true;
  }
  mixBuffer_ = static_cast<int32_t*>(SYS_MALLOC(kMaxTickFrames * 8));
  outBuffer_ = static_cast<int16_t*>(SYS_MALLOC(kMaxTickFrames * 4));
  if (mixBuffer_ == nullptr || outBuffer_ == nullptr || !driver_->Init()) {
    SYS_FREE(mixBuffer_);
    SYS_FREE(outBuffer_);
    mixBuffer_ = nullptr;
    outBuffer_ = nullptr;
    return false;
  }
  open_ = true;
  return true;
}

void AudioOutDriver::Close() {
  if (!open_) {
    return;
  }
  Stop();
  driver_->Close();
  SYS_FREE(mixBuffer_);
  SYS_FREE(outBuffer_);
  mixBuffer_ = nullptr;
  outBuffer_ = nullptr;
  open_ = false;
}

void AudioOutDriver::Start() {
  if (!open_ || started_) {
    return;
  }
  clipped_.store(false, std::memory_order_relaxed);
  frameCount_ = 0;
  started_ = driver_->Start();
  if (!started_) {
    // Stop() would return early while started_ is false, so the driver is stopped directly.
    driver_->Stop();
  }
}

void AudioOutDriver::Stop() {
  if (!started_) {
    return;
  }
  driver_->Stop();
  started_ = false;
}

void AudioOutDriver::Trigger() {
  if (mixBuffer_ == nullptr) {
    return;
  }
  const int frames = GetPlaySampleCount();
  // On false the buffer is undefined; the conversion then writes zeros, so silent ticks still
  // queue their frames.
  hasSound_ = Render(mixBuffer_, frames);
  bool clipped = ConvertTickTo16(mixBuffer_, frames, hasSound_, driver_->Interleaved(), outBuffer_);
  clipped_.store(clipped, std::memory_order_relaxed);
  frameCount_ = frames;
  driver_->AddBuffer(outBuffer_, frames);
}
