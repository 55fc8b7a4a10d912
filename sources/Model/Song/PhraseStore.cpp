/*
 * Keeps each phrase step as one cell in six parallel arrays, all reached by the same index. Get
 * and Set pick the array from a column number and widen or narrow the value to its type, and Copy
 * is built on the two. The in-use flags are independent of the contents: GetNext and SetUsed set
 * them, ClearAllocation drops them, and neither Set nor Copy changes them.
 */
#include "Model/Song/PhraseStore.h"

#include "System/Console/n_assert.h"
#include "System/System.h"

namespace {
constexpr int kSteps = PHRASE_COUNT * STEPS_PER_BLOCK;

bool InStore(int phrase, int step) {
  return phrase >= 0 && phrase < PHRASE_COUNT && step >= 0 && step < STEPS_PER_BLOCK;
}
} // namespace

PhraseStore::PhraseStore() {
  note = static_cast<unsigned char*>(SYS_MALLOC(kSteps));
  instr = static_cast<unsigned char*>(SYS_MALLOC(kSteps));
  cmd1 = static_cast<uint32_t*>(SYS_MALLOC(kSteps * sizeof(uint32_t)));
  param1 = static_cast<unsigned short*>(SYS_MALLOC(kSteps * sizeof(unsigned short)));
  cmd2 = static_cast<uint32_t*>(SYS_MALLOC(kSteps * sizeof(uint32_t)));
  param2 = static_cast<unsigned short*>(SYS_MALLOC(kSteps * sizeof(unsigned short)));
  NAssert(note != nullptr && instr != nullptr && cmd1 != nullptr && param1 != nullptr &&
          cmd2 != nullptr && param2 != nullptr);
  SYS_MEMSET(note, EMPTY_VALUE, kSteps);
  SYS_MEMSET(instr, EMPTY_VALUE, kSteps);
  SYS_MEMSET(param1, 0, kSteps * sizeof(unsigned short));
  SYS_MEMSET(param2, 0, kSteps * sizeof(unsigned short));
  // The commands are filled one by one because a memset repeats a single byte and could not write
  // an arbitrary 32-bit value.
  for (int i = 0; i < kSteps; i++) {
    cmd1[i] = EMPTY_COMMAND;
    cmd2[i] = EMPTY_COMMAND;
  }
  ClearAllocation();
}

PhraseStore::~PhraseStore() {
  SYS_FREE(note);
  SYS_FREE(instr);
  SYS_FREE(cmd1);
  SYS_FREE(param1);
  SYS_FREE(cmd2);
  SYS_FREE(param2);
}

unsigned short PhraseStore::GetNext() {
  for (int i = 0; i < PHRASE_COUNT; i++) {
    if (!used[i]) {
      used[i] = true;
      return static_cast<unsigned short>(i);
    }
  }
  return NO_MORE_PHRASE;
}

void PhraseStore::SetUsed(int phrase) {
  if (phrase >= 0 && phrase < PHRASE_COUNT) {
    used[phrase] = true;
  }
}

void PhraseStore::ClearAllocation() {
  for (bool& flag : used) {
    flag = false;
  }
}

// The parameter columns take the default branch, so an empty parameter reads as 0, like an unknown
// column.
uint32_t PhraseStore::EmptyValue(int column) {
  switch (column) {
  case NOTE:
  case INSTRUMENT:
    return EMPTY_VALUE;
  case COMMAND1:
  case COMMAND2:
    return EMPTY_COMMAND;
  default:
    return 0;
  }
}

uint32_t PhraseStore::Get(int phrase, int step, int column) const {
  if (!InStore(phrase, step)) {
    return EmptyValue(column);
  }
  // Phrase 3, step 5 is cell 3 * 16 + 5 = 53 in each array.
  const int index = phrase * STEPS_PER_BLOCK + step;
  switch (column) {
  case NOTE:
    return note[index];
  case INSTRUMENT:
    return instr[index];
  case COMMAND1:
    return cmd1[index];
  case PARAM1:
    return param1[index];
  case COMMAND2:
    return cmd2[index];
  case PARAM2:
    return param2[index];
  default:
    return EmptyValue(column);
  }
}

// The value is cut to the width of its column: 0x141 stored as a note becomes 0x41, and a
// parameter keeps its low 16 bits. An unknown column writes nothing.
void PhraseStore::Set(int phrase, int step, int column, uint32_t value) {
  if (!InStore(phrase, step)) {
    return;
  }
  const int index = phrase * STEPS_PER_BLOCK + step;
  switch (column) {
  case NOTE:
    note[index] = static_cast<unsigned char>(value);
    break;
  case INSTRUMENT:
    instr[index] = static_cast<unsigned char>(value);
    break;
  case COMMAND1:
    cmd1[index] = value;
    break;
  case PARAM1:
    param1[index] = static_cast<unsigned short>(value);
    break;
  case COMMAND2:
    cmd2[index] = value;
    break;
  case PARAM2:
    param2[index] = static_cast<unsigned short>(value);
    break;
  default:
    break;
  }
}

// Values pass through Get and Set unchanged, since each goes back to a column of the width it came
// from.
void PhraseStore::Copy(int from, int to) {
  if (!InStore(from, 0) || !InStore(to, 0) || from == to) {
    return;
  }
  for (int step = 0; step < STEPS_PER_BLOCK; step++) {
    for (int column = 0; column < kColumnCount; column++) {
      Set(to, step, column, Get(from, step, column));
    }
  }
}
