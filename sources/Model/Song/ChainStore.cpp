#include "Model/Song/ChainStore.h"

#include "System/Console/n_assert.h"
#include "System/System.h"

namespace {
constexpr int kCells = CHAIN_COUNT * STEPS_PER_BLOCK;
}

ChainStore::ChainStore() {
  data = static_cast<unsigned char*>(SYS_MALLOC(kCells));
  transpose = static_cast<unsigned char*>(SYS_MALLOC(kCells));
  NAssert(data != nullptr && transpose != nullptr);
  SYS_MEMSET(data, EMPTY_VALUE, kCells);
  SYS_MEMSET(transpose, 0, kCells);
  ClearAllocation();
}

ChainStore::~ChainStore() {
  SYS_FREE(data);
  SYS_FREE(transpose);
}

unsigned short ChainStore::GetNext() {
  for (int i = 0; i < CHAIN_COUNT; i++) {
    if (!used[i]) {
      used[i] = true;
      return static_cast<unsigned short>(i);
    }
  }
  return NO_MORE_CHAIN;
}

void ChainStore::SetUsed(int chain) {
  if (chain >= 0 && chain < CHAIN_COUNT) {
    used[chain] = true;
  }
}

void ChainStore::ClearAllocation() {
  for (bool& flag : used) {
    flag = false;
  }
}
