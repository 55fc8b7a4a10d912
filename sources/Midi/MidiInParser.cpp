// The MIDI input byte parser; see the header for threads.
#include "Midi/MidiInParser.h"

namespace {

// Data bytes after a status byte of a channel or system common message.
int DataBytes(uint8_t status) {
  if (status < 0xF0) {
    return MidiWireLength(status) - 1;
  }
  switch (status) {
  case 0xF1: // time code quarter frame
  case 0xF3: // song select
    return 1;
  case 0xF2: // song position
    return 2;
  default: // tune request and the undefined 0xF4, 0xF5
    return 0;
  }
}

} // namespace

void MidiInParser::Reset() {
  status_ = 0;
  needed_ = 0;
  count_ = 0;
  inSysEx_ = false;
}

bool MidiInParser::Feed(uint8_t byte, MidiMessage& message) {
  if (byte >= MIDI_CLOCK) {
    // Real-time bytes may come anywhere and leave the message in progress alone.
    message = MidiMessage{byte, MIDI_NO_DATA, MIDI_NO_DATA};
    return true;
  }
  if (byte >= 0x80) {
    // Any other status byte ends a dump, and a message cut short is abandoned.
    inSysEx_ = false;
    count_ = 0;
    if (byte == MIDI_SYSEX) {
      inSysEx_ = true;
      status_ = 0;
      return false;
    }
    if (byte == MIDI_SYSEX_END) {
      status_ = 0;
      return false;
    }
    status_ = byte;
    needed_ = DataBytes(byte);
    if (needed_ == 0) {
      // Tune request and the undefined ones: complete as they stand, no running status.
      status_ = 0;
      message = MidiMessage{byte, MIDI_NO_DATA, MIDI_NO_DATA};
      return true;
    }
    return false;
  }
  if (inSysEx_ || status_ == 0) {
    return false;
  }
  data_[count_++] = byte;
  if (count_ < needed_) {
    return false;
  }
  message = MidiMessage{status_, data_[0], needed_ == 2 ? data_[1] : MIDI_NO_DATA};
  count_ = 0;
  if (status_ >= 0xF0) {
    // System common messages have no running status.
    status_ = 0;
  }
  return true;
}
