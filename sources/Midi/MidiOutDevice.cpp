// The output device base; see the header for threads.
#include "Midi/MidiOutDevice.h"

#include "Midi/MidiService.h"

#include <cstdio>

MidiOutDevice::MidiOutDevice(const char* name) : name_(name != nullptr ? name : "") {}

// The due time is ignored here; a device that can schedule its output overrides this method.
void MidiOutDevice::SendQueue(const MidiMessage* messages, int count, const MidiTime&) {
  for (int i = 0; i < count; i++) {
    SendMessage(messages[i]);
  }
}

void MidiOutDevice::ReportFailure(const char* reason) {
  // The winner of this exchange alone writes the text.
  if (failing_.exchange(true, std::memory_order_acq_rel)) {
    return;
  }
  std::snprintf(failure_, sizeof(failure_), "%s", reason != nullptr ? reason : "");
  // Set after the text is complete, so a thread that sees HasFailed true reads a finished reason.
  failed_.store(true, std::memory_order_release);
  if (MidiService* service = MidiService::GetInstance()) {
    service->RequestAttention();
  }
}

void MidiOutDevice::ClearFailure() {
  failed_.store(false, std::memory_order_release);
  failing_.store(false, std::memory_order_release);
  failure_[0] = '\0';
}
