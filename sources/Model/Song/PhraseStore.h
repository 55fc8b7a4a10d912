// The 255 phrases: for each phrase 16 steps of a note, an instrument and two commands with
// their parameters, and the phrase's in-use flag. Edited by the views on the main thread and
// read by the player while it computes a tick, both under the mixing lock.
#pragma once

#include "Model/Song/SongLimits.h"

#include <cstdint>

class PhraseStore {
public:
  PhraseStore();
  ~PhraseStore();
  PhraseStore(const PhraseStore&) = delete;
  PhraseStore& operator=(const PhraseStore&) = delete;

  // The lowest phrase not in use, now marked in use; NO_MORE_PHRASE when all are.
  unsigned short GetNext();
  void SetUsed(int phrase);
  // Clears every in-use flag; the contents stay.
  void ClearAllocation();
  bool IsUsed(int phrase) const { return used[phrase]; }

  // Every array is indexed by phrase p, step s at p × 16 + s.
  // Note 0-119 as the editor keeps it, or EMPTY_VALUE.
  unsigned char* note;
  // Instrument 0x00-0x8F, or EMPTY_VALUE.
  unsigned char* instr;
  // Four-character command codes (first character in the lowest byte), EMPTY_COMMAND when
  // none, and their parameters, 0 when none.
  uint32_t* cmd1;
  unsigned short* param1;
  uint32_t* cmd2;
  unsigned short* param2;
  bool used[PHRASE_COUNT];
};
