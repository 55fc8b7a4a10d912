// The MIDI service; see the header for threads.
#include "Midi/MidiService.h"

#include "Midi/MidiInputs.h"
#include "Model/Status.h"
#include "System/Config.h"
#include "System/Console/Trace.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

MidiService::MidiService() : T_SimpleList<MidiOutDevice>(true) {
  Config* config = Config::GetInstance();
  // Device blocks of delay; more than a few seconds of them is no delay anyone wants, and a
  // negative one would release a queue before its tick was staged.
  delay_ = config->GetIntValue("MIDIDELAY", 1, 0, 1000);
  const char* sync = config->GetValue("MIDISENDSYNC");
  sendSync_ = sync == nullptr || std::strcmp(sync, "YES") == 0;
  ResetQueues();
  I_MidiQueue::Install(this);
  I_MidiOutputs::Install(this);
}

MidiService::~MidiService() {
  CloseOutput(false);
  if (I_MidiQueue::GetInstance() == this) {
    I_MidiQueue::Install(nullptr);
  }
  if (I_MidiOutputs::GetInstance() == this) {
    I_MidiOutputs::Install(nullptr);
  }
}

void MidiService::Init() {
  CloseOutput(false);
  Empty();
  BuildDriverList();
}

void MidiService::ResetQueues() {
  for (TickQueue& queue : queues_) {
    queue.count.store(0, std::memory_order_relaxed);
    queue.state.store(QS_FREE, std::memory_order_relaxed);
    queue.tick.store(-1, std::memory_order_relaxed);
    queue.armed = false;
    queue.countdown = 0;
    queue.frame = 0;
  }
  // The queue at the write index is the one being filled; the one before it counts as
  // released, so the first tick's queue is the first to leave.
  queues_[0].state.store(QS_BUSY, std::memory_order_relaxed);
  writeIndex_.store(0, std::memory_order_release);
  readIndex_ = kQueueCount - 1;
  clock_.Reset();
}

void MidiService::Start() {
  Hold();
  ResetQueues();
  Resume();
}

void MidiService::Stop() {
  CloseOutput(true);
}

void MidiService::CloseDevice() {
  CloseOutput(false);
}

void MidiService::SetDeviceName(const char* name) {
  requestedDevice_ = name != nullptr ? name : "";
}

void MidiService::Hold() {
  hold_.store(true, std::memory_order_seq_cst);
  while (deviceSideBusy_.load(std::memory_order_seq_cst)) {
    std::this_thread::yield();
  }
}

void MidiService::Resume() {
  hold_.store(false, std::memory_order_seq_cst);
}

void MidiService::FlushQueues(bool includeCurrent) {
  MidiOutDevice* output = output_.load(std::memory_order_acquire);
  const int write = writeIndex_.load(std::memory_order_acquire);
  const MidiTime now;
  for (int k = 1; k <= kQueueCount; k++) {
    const int index = (readIndex_ + k) % kQueueCount;
    TickQueue& queue = queues_[index];
    if (index == write) {
      if (includeCurrent) {
        const int count = queue.count.load(std::memory_order_acquire);
        if (output != nullptr && count > 0) {
          output->SendQueue(queue.messages, count, now);
        }
        queue.count.store(0, std::memory_order_release);
      }
      break;
    }
    if (queue.state.load(std::memory_order_acquire) != QS_BUSY) {
      break;
    }
    const int count = queue.count.load(std::memory_order_acquire);
    if (output != nullptr && count > 0) {
      output->SendQueue(queue.messages, count, now);
    }
    queue.armed = false;
    queue.tick.store(-1, std::memory_order_relaxed);
    queue.state.store(QS_FREE, std::memory_order_release);
  }
  readIndex_ = (write + kQueueCount - 1) % kQueueCount;
}

void MidiService::CloseOutput(bool includeCurrent) {
  if (output_.load(std::memory_order_acquire) == nullptr) {
    return;
  }
  Hold();
  FlushQueues(includeCurrent);
  MidiOutDevice* output = output_.exchange(nullptr, std::memory_order_seq_cst);
  Resume();
  output->Stop();
  output->Close();
  const long dropped = output->GetDroppedCount();
  if (dropped > 0) {
    Trace::Log("MIDI", "%ld messages dropped on %s", dropped, output->GetName().c_str());
  }
}

MidiOutDevice* MidiService::FindOutputDevice(const char* name) {
  if (name == nullptr) {
    return nullptr;
  }
  for (Node* node = Head(); node != nullptr; node = node->next) {
    if (node->item->GetName() == name) {
      return node->item;
    }
  }
  return nullptr;
}

void MidiService::OnPlayerStart() {
  if (!requestedDevice_.empty()) {
    CloseOutput(true);
    MidiOutDevice* device = FindOutputDevice(requestedDevice_.c_str());
    if (device != nullptr) {
      if (device->Init() && device->Start()) {
        Hold();
        output_.store(device, std::memory_order_seq_cst);
        Resume();
        Trace::Log("MIDI", "Output %s open", device->GetName().c_str());
      } else {
        device->Close();
        Trace::Log("MIDI", "Output %s could not be opened", device->GetName().c_str());
      }
    }
    requestedDevice_.clear();
  }
  if (sendSync_ && HasOutput()) {
    QueueMessage(MidiMessage{MIDI_START, MIDI_NO_DATA, MIDI_NO_DATA});
  }
}

void MidiService::OnPlayerStop() {
  if (sendSync_ && HasOutput()) {
    QueueMessage(MidiMessage{MIDI_STOP, MIDI_NO_DATA, MIDI_NO_DATA});
  }
}

void MidiService::OnTick() {
  const int write = writeIndex_.load(std::memory_order_relaxed);
  const int next = (write + 1) % kQueueCount;
  TickQueue& queue = queues_[next];
  if (queue.state.load(std::memory_order_acquire) == QS_FREE) {
    queue.count.store(0, std::memory_order_relaxed);
    queue.tick.store(-1, std::memory_order_relaxed);
    queue.state.store(QS_BUSY, std::memory_order_release);
    // From here the device's thread may release the previous queue.
    writeIndex_.store(next, std::memory_order_release);
  } else {
    // Every queue still waits for its tick to be heard: this tick's messages join the
    // newest queue and leave with it, a tick early, rather than being lost.
    merged_.fetch_add(1, std::memory_order_relaxed);
  }
  if (sendSync_ && HasOutput()) {
    QueueMessage(MidiMessage{MIDI_CLOCK, MIDI_NO_DATA, MIDI_NO_DATA});
  }
}

void MidiService::OnTickRendering(long tick) {
  // Published before the tick's audio can reach the device, so the staging finds it.
  queues_[writeIndex_.load(std::memory_order_relaxed)].tick.store(tick, std::memory_order_release);
}

void MidiService::QueueMessage(const MidiMessage& message) {
  if (output_.load(std::memory_order_relaxed) == nullptr) {
    return;
  }
  TickQueue& queue = queues_[writeIndex_.load(std::memory_order_relaxed)];
  const int count = queue.count.load(std::memory_order_relaxed);
  if (count >= kQueueCapacity) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  queue.messages[count] = message;
  queue.count.store(count + 1, std::memory_order_release);
}

void MidiService::OnTickStaged(long tick, int64_t frame) {
  deviceSideBusy_.store(true, std::memory_order_seq_cst);
  if (!hold_.load(std::memory_order_seq_cst)) {
    const int write = writeIndex_.load(std::memory_order_acquire);
    for (int k = 1; k <= kQueueCount; k++) {
      const int index = (readIndex_ + k) % kQueueCount;
      TickQueue& queue = queues_[index];
      if (queue.state.load(std::memory_order_acquire) != QS_BUSY) {
        break;
      }
      const long queueTick = queue.tick.load(std::memory_order_acquire);
      // A later tick is staged on its own; the current tick before it was rendered too.
      if (queueTick > tick || (queueTick < 0 && index == write)) {
        break;
      }
      // A queue older than the staged tick whose own tick never reached the device (an
      // overrun dropped it) leaves with this one.
      if (!queue.armed) {
        queue.armed = true;
        queue.countdown = delay_;
        queue.frame = frame;
      }
      if (queueTick == tick || index == write) {
        break;
      }
    }
    if (delay_ <= 0) {
      ReleaseDue();
    }
  }
  deviceSideBusy_.store(false, std::memory_order_seq_cst);
}

void MidiService::OnDeviceBlock(int64_t endFrame, int frames) {
  clock_.OnBlock(endFrame, frames, SteadySeconds());
  deviceSideBusy_.store(true, std::memory_order_seq_cst);
  if (!hold_.load(std::memory_order_seq_cst)) {
    if (frames > 0) {
      blockFrames_ = frames;
    }
    for (int k = 1; k <= kQueueCount; k++) {
      TickQueue& queue = queues_[(readIndex_ + k) % kQueueCount];
      if (queue.state.load(std::memory_order_acquire) != QS_BUSY) {
        break;
      }
      if (queue.armed && queue.countdown > 0) {
        queue.countdown--;
      }
    }
    ReleaseDue();
  }
  deviceSideBusy_.store(false, std::memory_order_seq_cst);
}

void MidiService::OnNotify(const DeviceClockEvent& event) {
  if (event.kind == DeviceClockEvent::kTickStaged) {
    OnTickStaged(event.tick, event.frame);
  } else {
    OnDeviceBlock(event.frame, event.frames);
  }
}

void MidiService::ReleaseDue() {
  const int write = writeIndex_.load(std::memory_order_acquire);
  for (;;) {
    const int index = (readIndex_ + 1) % kQueueCount;
    TickQueue& queue = queues_[index];
    if (index == write || queue.state.load(std::memory_order_acquire) != QS_BUSY || !queue.armed) {
      return;
    }
    // Queues from the oldest waiting one to the one being filled.
    const int inUse = (write - readIndex_ + kQueueCount) % kQueueCount;
    // A long delay at a fast tempo keeps many ticks waiting: before the ring runs out, a
    // queue leaves ahead of its countdown. It still carries its due time, so the device
    // places its messages where they belong.
    if (queue.countdown > 0 && inUse <= kQueueCount - kSpareQueues) {
      return;
    }
    Release(queue);
    readIndex_ = index;
  }
}

void MidiService::Release(TickQueue& queue) {
  const int count = queue.count.load(std::memory_order_acquire);
  MidiOutDevice* output = output_.load(std::memory_order_acquire);
  if (output != nullptr && count > 0) {
    MidiTime when;
    when.frame = queue.frame + static_cast<int64_t>(delay_) * blockFrames_;
    when.seconds = clock_.TimeOf(when.frame);
    output->SendQueue(queue.messages, count, when);
  }
  queue.armed = false;
  queue.tick.store(-1, std::memory_order_relaxed);
  queue.state.store(QS_FREE, std::memory_order_release);
}

int MidiService::GetOutputCount() {
  return Size();
}

MidiOutDevice* MidiService::GetOutputDevice(int index) {
  int i = 0;
  for (Node* node = Head(); node != nullptr; node = node->next, i++) {
    if (i == index) {
      return node->item;
    }
  }
  return nullptr;
}

const char* MidiService::GetOutputName(int index) {
  MidiOutDevice* device = GetOutputDevice(index);
  return device != nullptr ? device->GetName().c_str() : nullptr;
}

void MidiService::RequestAttention() {
  if (attentionPending_.exchange(true, std::memory_order_acq_rel)) {
    return;
  }
  // Without a loop, or when its queue took nothing, the next request tries again.
  if (EventPoster::PostToMainThread(*this, 0) != EventPoster::POSTED) {
    attentionPending_.store(false, std::memory_order_release);
  }
}

void MidiService::OnPostedEvent(int32_t) {
  ProcessPending();
}

void MidiService::ProcessPending() {
  attentionPending_.store(false, std::memory_order_release);
  if (MidiInputs* inputs = MidiInputs::GetInstance()) {
    inputs->ProcessQueues();
  }
  MidiOutDevice* output = output_.load(std::memory_order_acquire);
  if (output == nullptr || !output->HasFailed()) {
    return;
  }
  // The device is gone: nothing queued can reach it any more, so the queues simply run on
  // without an output.
  Hold();
  output_.store(nullptr, std::memory_order_seq_cst);
  Resume();
  Trace::Log("MIDI", "Lost %s (%s); MIDI output closed", output->GetName().c_str(),
             output->GetFailure());
  Status::Set("MIDI output lost: %s", output->GetName().c_str());
  output->Stop();
  output->Close();
}

int MidiService::GetQueueLength(int index) const {
  return queues_[index % kQueueCount].count.load(std::memory_order_acquire);
}

const MidiMessage& MidiService::GetQueueMessage(int index, int position) const {
  return queues_[index % kQueueCount].messages[position % kQueueCapacity];
}
