// Turns the byte stream of a MIDI input into whole messages. It follows running status
// (data bytes after a channel message repeat its status), passes real-time bytes (0xF8 to
// 0xFF) on at once even in the middle of another message, skips system exclusive dumps from
// 0xF0 to their end, and drops data bytes that belong to no status. The thread that reads the
// device owns the parser.
#pragma once

#include "Model/Instruments/MidiMessage.h"

#include <cstdint>

class MidiInParser {
public:
  // Takes one byte; true when it completed a message, which is then in `message`.
  bool Feed(uint8_t byte, MidiMessage& message);
  // Forgets any message in progress and the running status.
  void Reset();

private:
  // Status of the message being read, 0 for none; channel statuses stay for running status.
  uint8_t status_ = 0;
  // Data bytes the status takes, and those read so far.
  int needed_ = 0;
  int count_ = 0;
  uint8_t data_[2] = {0, 0};
  bool inSysEx_ = false;
};
