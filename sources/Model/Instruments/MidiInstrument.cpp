// The MIDI instrument's messages; see the header for threads.
#include "Model/Instruments/MidiInstrument.h"

#include "Foundation/FourCC.h"
#include "Model/Instruments/I_MidiQueue.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr uint32_t kControlChange = FourCC("MDCC");
constexpr uint32_t kProgramChange = FourCC("MDPG");
constexpr uint32_t kVolume = FourCC("VOLM");
constexpr uint32_t kRetrigger = FourCC("RTRG");
constexpr uint8_t kVelocity = 0x7F;
constexpr uint8_t kChannelVolumeController = 7;

bool ValidChannel(int channel) {
  return channel >= 0 && channel < MidiInstrument::kChannelCount;
}
} // namespace

MidiInstrument::MidiInstrument() {
  std::memset(&tableState_, 0, sizeof(tableState_));
  std::memset(noteOnPending_, 0, sizeof(noteOnPending_));
  for (int& note : lastNote_) {
    note = -1;
  }
  name_[0] = '\0';
  Insert(new Variable("channel", MIP_CHANNEL, 0));
  Insert(new Variable("note length", MIP_NOTELENGTH, 0));
  Insert(new Variable("volume", MIP_VOLUME, 0xFF));
  Insert(new Variable("table", MIP_TABLE, -1));
  Insert(new Variable("table automation", MIP_TABLEAUTO, false));
}

bool MidiInstrument::Init() {
  std::memset(&tableState_, 0, sizeof(tableState_));
  return true;
}

void MidiInstrument::Queue(uint8_t kind, uint8_t data1, uint8_t data2) {
  I_MidiQueue* queue = I_MidiQueue::GetInstance();
  if (queue == nullptr) {
    return;
  }
  // A saved file may hold any "channel"; the status byte keeps its kind.
  const uint8_t status = static_cast<uint8_t>(kind | (GetChannel() & 0x0F));
  queue->QueueMessage(MidiMessage{status, data1, data2});
}

void MidiInstrument::QueueNoteOn(int channel) {
  if (lastNote_[channel] >= 0) {
    Queue(MIDI_NOTE_ON, static_cast<uint8_t>(lastNote_[channel] & 0x7F), kVelocity);
  }
}

void MidiInstrument::QueueNoteOff(int channel) {
  // A channel that never started a note has none to end.
  if (lastNote_[channel] >= 0) {
    Queue(MIDI_NOTE_OFF, static_cast<uint8_t>(lastNote_[channel] & 0x7F), 0x00);
  }
}

void MidiInstrument::QueueChannelVolume(int volume) {
  // The integer part of (volume + 0.99) × 0.5 is the volume halved and rounded down for
  // every whole volume; out-of-range values from a file are held to the data byte's range.
  int value = volume / 2;
  value = value < 0 ? 0 : (value > 0x7F ? 0x7F : value);
  Queue(MIDI_CONTROLLER, kChannelVolumeController, static_cast<uint8_t>(value));
}

bool MidiInstrument::Start(int channel, unsigned char note, bool) {
  if (!ValidChannel(channel)) {
    return true;
  }
  noteOnPending_[channel] = 1;
  lastNote_[channel] = note;
  const int length = FindVariable(MIP_NOTELENGTH)->GetInt();
  remainingTicks_ = length == 0 ? -1 : length;
  retrigger_ = false;
  QueueChannelVolume(FindVariable(MIP_VOLUME)->GetInt());
  return true;
}

void MidiInstrument::Stop(int channel) {
  if (ValidChannel(channel)) {
    QueueNoteOff(channel);
  }
}

void MidiInstrument::OnStart() {
  std::memset(&tableState_, 0, sizeof(tableState_));
}

bool MidiInstrument::Render(int channel, int32_t*, int, bool) {
  if (!ValidChannel(channel)) {
    return false;
  }
  if (noteOnPending_[channel] != 0) {
    QueueNoteOn(channel);
    noteOnPending_[channel] = 0;
  }
  // The count starts in the note-on's own tick, so a length of n ends the note n - 1 ticks
  // after it started.
  if (remainingTicks_ > 0) {
    remainingTicks_--;
    if (remainingTicks_ == 0) {
      if (retrigger_) {
        remainingTicks_ = retriggerPeriod_;
        QueueNoteOff(channel);
        QueueNoteOn(channel);
      } else {
        Stop(channel);
      }
    }
  }
  return false;
}

const char* MidiInstrument::GetName() {
  std::snprintf(name_, sizeof(name_), "MIDI CH %2.2d", GetChannel() + 1);
  return name_;
}

void MidiInstrument::ProcessCommand(int, uint32_t command, unsigned short value) {
  const uint8_t high = static_cast<uint8_t>(value >> 8);
  const uint8_t low = static_cast<uint8_t>(value & 0xFF);
  switch (command) {
  case kControlChange:
    Queue(MIDI_CONTROLLER, high & 0x7F, low & 0x7F);
    break;
  case kProgramChange:
    Queue(MIDI_PROGRAM_CHANGE, low & 0x7F, MIDI_NO_DATA);
    break;
  case kVolume:
    // For sample instruments the high byte is the slide's speed; MIDI has no slide, so the
    // channel volume goes straight to the target bb.
    QueueChannelVolume(low);
    break;
  case kRetrigger:
    if (low != 0) {
      retrigger_ = true;
      retriggerPeriod_ = low;
      remainingTicks_ = low;
    } else {
      retrigger_ = false;
    }
    break;
  default:
    break;
  }
}

int MidiInstrument::GetTable() {
  return FindVariable(MIP_TABLE)->GetInt();
}

bool MidiInstrument::GetTableAutomation() {
  return FindVariable(MIP_TABLEAUTO)->GetBool();
}

void MidiInstrument::SetChannel(int channel) {
  FindVariable(MIP_CHANNEL)->SetInt(channel, false);
}

int MidiInstrument::GetChannel() const {
  return FindVariable(MIP_CHANNEL)->GetInt();
}
