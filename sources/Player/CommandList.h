// The command vocabulary of phrases and tables: the 26 codes in their editing order, stepping
// and group jumps for the editors, and the three help lines the phrase and table views show
// for the command under the cursor. Pure functions, callable from any thread.
#pragma once

#include <cstdint>

class CommandList {
public:
  static constexpr int kCount = 26;
  static constexpr int kHelpLines = 3;

  // Entry index 0-25 ("----" is entry 0).
  static uint32_t GetCode(int index);
  // The entry's index, or -1 for a code outside the table.
  static int IndexOf(uint32_t code);

  // The entry after the code; "VOLM" and codes outside the table come back unchanged.
  static uint32_t NextCommand(uint32_t code);
  // The entry before the code, for "CRSH" to "VOLM"; "ARPG", "----" and codes outside the
  // table come back unchanged.
  static uint32_t PreviousCommand(uint32_t code);
  // The first entry of the next group of codes sharing a first letter; "----" gives "ARPG".
  // Only the first letter of the code is looked at.
  static uint32_t NextCommandGroup(uint32_t code);
  // The first entry of the previous group, among "ARPG" to "VOLM".
  static uint32_t PreviousCommandGroup(uint32_t code);

  // The three help lines of a code; empty lines for "----" and codes outside the table.
  static const char* const* GetHelp(uint32_t code);
};
