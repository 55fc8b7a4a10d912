#include "Model/Song/PhraseStore.h"

#include "System/Console/n_assert.h"
#include "System/System.h"

namespace {
constexpr int kSteps = PHRASE_COUNT * STEPS_PER_BLOCK;
}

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
