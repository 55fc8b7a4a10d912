// One MIDI message as the MIDI instruments queue it and the MIDI devices send and receive
// it: a status byte and two data bytes, MIDI_NO_DATA marking a data byte the message does not
// have (system messages, program change, channel pressure). Plain value; any thread.
#pragma once

#include <cstdint>

constexpr uint8_t MIDI_NO_DATA = 0xFF;

// Status bytes the program sends or reads; the low four bits of a channel message hold the
// MIDI channel.
enum MidiStatus : uint8_t {
  MIDI_NOTE_OFF = 0x80,
  MIDI_NOTE_ON = 0x90,
  MIDI_POLY_PRESSURE = 0xA0,
  MIDI_CONTROLLER = 0xB0,
  MIDI_PROGRAM_CHANGE = 0xC0,
  MIDI_CHANNEL_PRESSURE = 0xD0,
  MIDI_PITCH_BEND = 0xE0,
  MIDI_SYSEX = 0xF0,
  MIDI_SYSEX_END = 0xF7,
  MIDI_CLOCK = 0xF8,
  MIDI_START = 0xFA,
  MIDI_CONTINUE = 0xFB,
  MIDI_STOP = 0xFC,
};

struct MidiMessage {
  uint8_t status = 0;
  uint8_t data1 = MIDI_NO_DATA;
  uint8_t data2 = MIDI_NO_DATA;

  bool operator==(const MidiMessage& other) const {
    return status == other.status && data1 == other.data1 && data2 == other.data2;
  }
  bool operator!=(const MidiMessage& other) const { return !(*this == other); }
};

// The bytes the message has on the wire: 3 for note off and on, polyphonic pressure,
// controllers and pitch bend; 2 for program change and channel pressure; 1 for the
// real-time messages; 0 for anything the program does not send (other system messages and
// data bytes in the status place).
inline int MidiWireLength(uint8_t status) {
  if (status < 0x80) {
    return 0;
  }
  if (status < 0xF0) {
    const uint8_t kind = status & 0xF0;
    return kind == MIDI_PROGRAM_CHANGE || kind == MIDI_CHANNEL_PRESSURE ? 2 : 3;
  }
  return status >= MIDI_CLOCK ? 1 : 0;
}
