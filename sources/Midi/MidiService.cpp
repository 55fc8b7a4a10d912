// The MIDI service; see the header for threads.
#include "Midi/MidiService.h"

#include "Foundation/NumberText.h"
#include "System/Config.h"

#include <cstring>

MidiService::MidiService() {
  Config* config = Config::GetInstance();
  // Ticks of delay; more than a few seconds of them is no delay anyone wants.
  delay_ = config->GetIntValue("MIDIDELAY", 1, 0, 1000);
  const char* sync = config->GetValue("MIDISENDSYNC");
  sendSync_ = sync == nullptr || std::strcmp(sync, "YES") == 0;
}

void MidiService::Init() { BuildDriverList(); }

void MidiService::Start() {
  writeIndex_ = 0;
  readIndex_.store(0, std::memory_order_relaxed);
  countdown_.store(0, std::memory_order_relaxed);
}

void MidiService::Stop() { CloseDevice(); }

void MidiService::CloseDevice() {
  // No output device can be open yet.
}

void MidiService::SetDeviceName(const char* name) { requestedDevice_ = name != nullptr ? name : ""; }

void MidiService::OnPlayerStart() {
  // A pending device name would open that device here; without devices none matches.
  requestedDevice_.clear();
}

void MidiService::OnPlayerStop() {}

void MidiService::OnTick() {
  writeIndex_ = (writeIndex_ + 1) % kQueueCount;
  // The release is armed once per tick, right after the tick's queue was begun, so that
  // each queue leaves "MIDIDELAY" device blocks after its tick was computed.
  ArmRelease();
}

void MidiService::ArmRelease() {
  countdown_.store(delay_, std::memory_order_release);
  if (delay_ <= 0) {
    ReleaseQueue();
  }
}

void MidiService::ReleaseQueue() {
  int next = (readIndex_.load(std::memory_order_relaxed) + 1) % kQueueCount;
  readIndex_.store(next, std::memory_order_relaxed);
  // The queue at the new read index goes to the output here once devices exist.
}

void MidiService::OnNotify(const AudioEvent& event) {
  if (event != AudioEvent::kBlockPlayed) {
    return;
  }
  int left = countdown_.load(std::memory_order_acquire);
  if (left <= 0) {
    return;
  }
  if (countdown_.compare_exchange_strong(left, left - 1, std::memory_order_acq_rel) &&
      left - 1 == 0) {
    ReleaseQueue();
  }
}
