// The ring of queued ticks; see the header for threads.
#include "Audio/AudioDriver.h"

#include "System/Console/Trace.h"
#include "System/System.h"

#include <cstring>

AudioDriver::AudioDriver(const AudioSettings& settings) : settings_(settings) {}

AudioDriver::~AudioDriver() {
  for (Slot& slot : ring_) {
    SYS_FREE(slot.buffer);
    slot.buffer = nullptr;
  }
}

bool AudioDriver::AllocateSlots() {
  for (int i = 0; i < kRingSize; i++) {
    Slot& slot = ring_[i];
    if (slot.buffer != nullptr) {
      continue;
    }
    slot.buffer = static_cast<TickBuffer*>(SYS_MALLOC(sizeof(TickBuffer) + kSlotBytes));
    if (slot.buffer == nullptr) {
      Trace::Error("Could not allocate the audio ring");
      return false;
    }
    slot.buffer->size = 0;
    slot.buffer->slot = i;
    slot.buffer->tick = -1;
  }
  return true;
}

void AudioDriver::FreeBuffer(TickBuffer* buffer) {
  if (buffer != nullptr && buffer->slot >= 0 && buffer->slot < kRingSize) {
    ring_[buffer->slot].state.store(kFree, std::memory_order_release);
  }
}

void AudioDriver::ClearRing() {
  for (Slot& slot : ring_) {
    slot.state.store(kFree, std::memory_order_release);
  }
}

bool AudioDriver::Init() {
  ClearRing();
  playing_.store(false, std::memory_order_release);
  return InitDriver();
}

void AudioDriver::Close() { CloseDriver(); }

bool AudioDriver::Start() {
  // Every slot exists before the first tick: a tick then needs no memory, and a lack of
  // memory shows here, once, instead of as ticks lost for ever on the render thread.
  if (!AllocateSlots()) {
    return false;
  }
  ClearRing();
  writeIndex_ = 0;
  readIndex_ = 0;
  nextTick_ = 0;
  overruns_.store(0, std::memory_order_relaxed);
  playing_.store(true, std::memory_order_release);
  return StartDriver();
}

void AudioDriver::Stop() {
  playing_.store(false, std::memory_order_release);
  StopDriver();
}

long AudioDriver::AddBuffer(const int16_t* data, int frameCount) {
  return Queue(data, frameCount, nextTick_++);
}

void AudioDriver::AddSilence(const int16_t* data, int frameCount) {
  Queue(data, frameCount, -1);
}

long AudioDriver::Queue(const int16_t* data, int frameCount, long tick) {
  if (!IsPlaying() || frameCount < 0) {
    return -1;
  }
  int size = frameCount * 4;
  if (size > kMaxTickBytes) {
    Trace::Error("Alert: buffer size exceeded");
  }
  if (size > kSlotBytes) {
    size = kSlotBytes;
  }
  Slot& slot = ring_[writeIndex_];
  int state = slot.state.load(std::memory_order_acquire);
  if (state != kFree) {
    // The ring is full. A queued tick is dropped with the new one, as the device would play
    // it too late; the device side may take it at the same moment, and whichever side changes
    // its state first has it. A slot the device is reading is left to it.
    Trace::Error("Audio overrun, please report");
    if (state == kQueued) {
      slot.state.compare_exchange_strong(state, kFree, std::memory_order_acq_rel);
    }
    overruns_.fetch_add(1, std::memory_order_relaxed);
    return -1;
  }
  if (slot.buffer == nullptr) {
    return -1;
  }
  slot.buffer->size = size;
  slot.buffer->tick = tick;
  std::memcpy(slot.buffer->Data(), data, size);
  slot.state.store(kQueued, std::memory_order_release);
  writeIndex_ = (writeIndex_ + 1) % kRingSize;
  return tick;
}

void AudioDriver::NotifyTickStaged(long tick, int64_t frame) {
  DeviceClockEvent event;
  event.kind = DeviceClockEvent::kTickStaged;
  event.tick = tick;
  event.frame = frame;
  deviceClock_.Notify(event);
}

void AudioDriver::NotifyDeviceBlock(int64_t endFrame, int frames) {
  DeviceClockEvent event;
  event.kind = DeviceClockEvent::kDeviceBlock;
  event.frame = endFrame;
  event.frames = frames;
  deviceClock_.Notify(event);
}

AudioDriver::TickBuffer* AudioDriver::TakeBuffer() {
  Slot& slot = ring_[readIndex_];
  int expected = kQueued;
  if (!slot.state.compare_exchange_strong(expected, kTaken, std::memory_order_acq_rel)) {
    return nullptr;
  }
  readIndex_ = (readIndex_ + 1) % kRingSize;
  return slot.buffer;
}
