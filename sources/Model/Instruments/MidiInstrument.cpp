#include "Model/Instruments/MidiInstrument.h"

#include <cstdio>
#include <cstring>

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

bool MidiInstrument::Start(int channel, unsigned char note, bool) {
  // The messages themselves go out once the MIDI service exists; the instrument keeps what
  // they are made from.
  if (channel >= 0 && channel < SONG_CHANNEL_COUNT) {
    noteOnPending_[channel] = 1;
    lastNote_[channel] = note;
  }
  int length = FindVariable(MIP_NOTELENGTH)->GetInt();
  remainingTicks_ = length == 0 ? -1 : length;
  return true;
}

void MidiInstrument::Stop(int) {}

void MidiInstrument::OnStart() { std::memset(&tableState_, 0, sizeof(tableState_)); }

bool MidiInstrument::Render(int, int32_t*, int, bool) { return false; }

const char* MidiInstrument::GetName() {
  std::snprintf(name_, sizeof(name_), "MIDI CH %2.2d", GetChannel() + 1);
  return name_;
}

void MidiInstrument::ProcessCommand(int, uint32_t, unsigned short) {}

int MidiInstrument::GetTable() { return FindVariable(MIP_TABLE)->GetInt(); }

bool MidiInstrument::GetTableAutomation() { return FindVariable(MIP_TABLEAUTO)->GetBool(); }

void MidiInstrument::SetChannel(int channel) { FindVariable(MIP_CHANNEL)->SetInt(channel, false); }

int MidiInstrument::GetChannel() const { return FindVariable(MIP_CHANNEL)->GetInt(); }
