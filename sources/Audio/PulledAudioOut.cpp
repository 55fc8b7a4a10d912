// The pulled output; caller's thread.
#include "Audio/PulledAudioOut.h"

#include "Audio/FixedPoint.h"
#include "System/System.h"

// Produces audio only when asked: RenderTick notifies the observers, and Trigger, called back
// during that notification, renders the graph, converts the result and passes it to the sink. Init
// must supply the buffers and Start must set the flag before RenderTick does anything.
PulledAudioOut::~PulledAudioOut() {
  Close();
}

bool PulledAudioOut::Init() {
  if (mixBuffer_ == nullptr) {
    // Eight bytes hold a frame of two 32-bit values; the 16-bit buffer needs four.
    mixBuffer_ = static_cast<int32_t*>(SYS_MALLOC(kMaxTickFrames * 8));
    outBuffer_ = static_cast<int16_t*>(SYS_MALLOC(kMaxTickFrames * 4));
  }
  if (mixBuffer_ == nullptr || outBuffer_ == nullptr) {
    Close();
    return false;
  }
  framesPlayed_ = 0;
  carriedFraction_ = 0.0f;
  return true;
}

void PulledAudioOut::Close() {
  started_ = false;
  SYS_FREE(mixBuffer_);
  SYS_FREE(outBuffer_);
  mixBuffer_ = nullptr;
  outBuffer_ = nullptr;
}

int PulledAudioOut::RenderTick() {
  if (!started_ || mixBuffer_ == nullptr) {
    return 0;
  }
  // Zeroed first, so a tick in which nobody calls Trigger returns 0, not the previous count.
  frameCount_ = 0;
  NotifyEvent(AudioEvent::kRenderTick);
  return frameCount_;
}

void PulledAudioOut::Trigger() {
  if (mixBuffer_ == nullptr) {
    return;
  }
  const int frames = GetPlaySampleCount();
  hasSound_ = Render(mixBuffer_, frames);
  int16_t* converted = sink_ != nullptr ? sink_->TickBuffer(frames) : nullptr;
  if (converted == nullptr) {
    converted = outBuffer_;
  }
  clipped_ = ConvertTickTo16(mixBuffer_, frames, hasSound_, true, converted);
  frameCount_ = frames;
  framesPlayed_ += frames;
  if (sink_ != nullptr) {
    sink_->AddTick(converted, frames, clipped_);
  }
}
