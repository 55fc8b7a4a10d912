// The file-only output; see the header for threads.
#include "Audio/DummyAudioOut.h"

#include "Audio/DummyOutThread.h"
#include "System/Console/Trace.h"
#include "System/System.h"
#include "System/Timer/Timer.h"

// Runs the graph without a device: Start creates a thread that notifies observers of ticks, and
// Trigger renders one into a scratch buffer. Without a successful Init, Trigger does nothing.
DummyAudioOut::DummyAudioOut() = default;

DummyAudioOut::~DummyAudioOut() {
  Stop();
  Close();
}

bool DummyAudioOut::Init() {
  if (mixBuffer_ == nullptr) {
    mixBuffer_ = static_cast<int32_t*>(SYS_MALLOC(kMaxTickFrames * 8));
  }
  return mixBuffer_ != nullptr;
}

void DummyAudioOut::Close() {
  Stop();
  SYS_FREE(mixBuffer_);
  mixBuffer_ = nullptr;
}

void DummyAudioOut::Start() {
  if (thread_ != nullptr) {
    return;
  }
  thread_ = std::make_unique<DummyOutThread>(*this, *TimeService::GetInstance());
  if (!thread_->Start()) {
    Trace::Error("Could not start the render thread");
    // A thread kept here would make every later Start return early.
    thread_.reset();
  }
}

void DummyAudioOut::Stop() {
  if (thread_ == nullptr) {
    return;
  }
  thread_->RequestTermination();
  // The loop tests the request only between ticks, so the thread object must outlive its last
  // tick.
  while (!thread_->IsFinished()) {
    TimeService::GetInstance()->Sleep(1);
  }
  thread_.reset();
}

void DummyAudioOut::Trigger() {
  if (mixBuffer_ == nullptr) {
    return;
  }
  // The result is not used: the graph's writers have already taken the tick.
  Render(mixBuffer_, GetPlaySampleCount());
}
