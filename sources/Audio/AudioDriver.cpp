// The ring of queued ticks; see the header for threads.
#include "Audio/AudioDriver.h"

#include "System/Console/Trace.h"
#include "System/System.h"

#include <cstring>

AudioDriver::AudioDriver(const AudioSettings& settings) : settings_(settings) {
  for (auto& entry : ring_) {
    entry.store(nullptr, std::memory_order_relaxed);
  }
}

AudioDriver::~AudioDriver() { ClearRing(); }

void AudioDriver::FreeBuffer(TickBuffer* buffer) { SYS_FREE(buffer); }

void AudioDriver::ClearRing() {
  for (auto& entry : ring_) {
    FreeBuffer(entry.exchange(nullptr, std::memory_order_acq_rel));
  }
}

bool AudioDriver::Init() {
  ClearRing();
  playing_.store(false, std::memory_order_release);
  return InitDriver();
}

void AudioDriver::Close() { CloseDriver(); }

bool AudioDriver::Start() {
  playing_.store(true, std::memory_order_release);
  ClearRing();
  writeIndex_ = 0;
  readIndex_ = 0;
  overruns_.store(0, std::memory_order_relaxed);
  return StartDriver();
}

void AudioDriver::Stop() {
  playing_.store(false, std::memory_order_release);
  StopDriver();
}

void AudioDriver::AddBuffer(const int16_t* data, int frameCount) {
  if (!IsPlaying() || frameCount < 0) {
    return;
  }
  const int size = frameCount * 4;
  if (size > kMaxTickBytes) {
    Trace::Error("Alert: buffer size exceeded");
  }
  std::atomic<TickBuffer*>& entry = ring_[writeIndex_];
  if (entry.load(std::memory_order_acquire) != nullptr) {
    // The device side may take the entry at the same moment: whoever exchanges it out owns
    // it, so it is freed exactly once.
    Trace::Error("Audio overrun, please report");
    FreeBuffer(entry.exchange(nullptr, std::memory_order_acq_rel));
    overruns_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  auto* buffer = static_cast<TickBuffer*>(SYS_MALLOC(sizeof(TickBuffer) + size));
  if (buffer == nullptr) {
    return;
  }
  buffer->size = size;
  std::memcpy(buffer->Data(), data, size);
  entry.store(buffer, std::memory_order_release);
  writeIndex_ = (writeIndex_ + 1) % kRingSize;
}

AudioDriver::TickBuffer* AudioDriver::TakeBuffer() {
  TickBuffer* buffer = ring_[readIndex_].exchange(nullptr, std::memory_order_acq_rel);
  if (buffer != nullptr) {
    readIndex_ = (readIndex_ + 1) % kRingSize;
  }
  return buffer;
}
