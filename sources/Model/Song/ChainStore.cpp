/*
 * Allocates the chain cells once and guards access to them by chain and row. Both arrays share one
 * index, so a phrase number and its transposition sit at the same offset. The in-use flags are
 * kept apart from the contents: GetNext and SetUsed set them, while writing or copying rows leaves
 * them as they were.
 */
#include "Model/Song/ChainStore.h"

#include "System/Console/n_assert.h"
#include "System/System.h"

namespace {
constexpr int kCells = CHAIN_COUNT * STEPS_PER_BLOCK;

// Chain and row are checked separately because a bad row can still give a valid index: chain 2,
// row 16 would be cell 48, which is chain 3, row 0.
bool InStore(int chain, int row) {
  return chain >= 0 && chain < CHAIN_COUNT && row >= 0 && row < STEPS_PER_BLOCK;
}
} // namespace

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

unsigned char ChainStore::GetPhrase(int chain, int row) const {
  return InStore(chain, row) ? data[chain * STEPS_PER_BLOCK + row] : EMPTY_VALUE;
}

void ChainStore::SetPhrase(int chain, int row, unsigned char phrase) {
  if (InStore(chain, row)) {
    data[chain * STEPS_PER_BLOCK + row] = phrase;
  }
}

unsigned char ChainStore::GetTranspose(int chain, int row) const {
  return InStore(chain, row) ? transpose[chain * STEPS_PER_BLOCK + row] : 0;
}

void ChainStore::SetTranspose(int chain, int row, unsigned char value) {
  if (InStore(chain, row)) {
    transpose[chain * STEPS_PER_BLOCK + row] = value;
  }
}

void ChainStore::Copy(int from, int to) {
  // Row 0 always exists, so these calls test the chain numbers alone.
  if (!InStore(from, 0) || !InStore(to, 0) || from == to) {
    return;
  }
  for (int row = 0; row < STEPS_PER_BLOCK; row++) {
    data[to * STEPS_PER_BLOCK + row] = data[from * STEPS_PER_BLOCK + row];
    transpose[to * STEPS_PER_BLOCK + row] = transpose[from * STEPS_PER_BLOCK + row];
  }
}
