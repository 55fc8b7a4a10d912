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

  // The six columns of a step as the phrase editor numbers them.
  enum Column { NOTE = 0, INSTRUMENT = 1, COMMAND1 = 2, PARAM1 = 3, COMMAND2 = 4, PARAM2 = 5 };
  static constexpr int kColumnCount = 6;
  // The empty value of a column: EMPTY_VALUE, EMPTY_COMMAND or 0.
  static uint32_t EmptyValue(int column);
  // A column of step s of phrase p through bounds: phrases, steps and columns outside the
  // store read as the column's empty value and are never written. Notes and instruments
  // keep the low byte of the value, parameters the low 16 bits.
  uint32_t Get(int phrase, int step, int column) const;
  void Set(int phrase, int step, int column, uint32_t value);
  // Phrase to's 16 steps become a copy of phrase from's, every column.
  void Copy(int from, int to);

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
