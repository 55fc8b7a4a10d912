// The MIDI inputs; see the header for threads.
#include "Midi/MidiInputs.h"

#include "Model/Status.h"
#include "System/Console/Trace.h"

#include <cstring>

MidiInputs::MidiInputs() : devices_(true) {}

MidiInputs::~MidiInputs() {
  Clear();
}

void MidiInputs::Clear() {
  // The merger's channels observe the devices' channels: they go first.
  merger_.reset();
  // Every device is closed, running or not, but only a running one is stopped first. Both must
  // happen before the list is emptied, which deletes the devices.
  for (auto* node = devices_.Head(); node != nullptr; node = node->next) {
    if (node->item->IsRunning()) {
      node->item->Stop();
    }
    node->item->Close();
  }
  devices_.Empty();
}

void MidiInputs::Add(MidiInDevice* device) {
  if (device != nullptr) {
    devices_.Insert(device);
  }
}

// Replaces any earlier merger along with the channels it handed out, and a device added later is
// not part of it.
void MidiInputs::BuildMerger() {
  merger_ = std::make_unique<MidiInMerger>();
  for (auto* node = devices_.Head(); node != nullptr; node = node->next) {
    merger_->Insert(node->item);
  }
}

MidiInDevice* MidiInputs::GetDevice(int index) const {
  int i = 0;
  for (auto* node = devices_.Head(); node != nullptr; node = node->next, i++) {
    if (i == index) {
      return node->item;
    }
  }
  return nullptr;
}

int MidiInputs::OpenControlDevices(const char* prefix) {
  if (prefix == nullptr) {
    return 0;
  }
  const size_t length = std::strlen(prefix);
  int started = 0;
  for (auto* node = devices_.Head(); node != nullptr; node = node->next) {
    MidiInDevice* device = node->item;
    // Compares only the first characters, so an empty prefix matches every device and a name
    // shorter than the prefix matches none.
    if (device->GetName().compare(0, length, prefix) != 0) {
      continue;
    }
    if (!device->Init()) {
      continue;
    }
    if (device->Start()) {
      Trace::Log("MIDI", "Controlling activated for MIDI interface %s", device->GetName().c_str());
      started++;
    } else {
      device->Close();
    }
  }
  return started;
}

void MidiInputs::ProcessQueues() {
  for (auto* node = devices_.Head(); node != nullptr; node = node->next) {
    MidiInDevice* device = node->item;
    if (!device->IsRunning()) {
      continue;
    }
    // The queue is applied before the failure is looked at, so what a device sent before it
    // vanished still takes effect.
    device->ProcessQueue();
    if (device->HasFailed()) {
      // Stop also clears the running flag, so the next pass skips this device and the loss is
      // reported once.
      device->Stop();
      device->Close();
      Trace::Log("MIDI", "Lost %s; MIDI control input closed", device->GetName().c_str());
      Status::Set("MIDI input lost: %s", device->GetName().c_str());
    }
  }
}
