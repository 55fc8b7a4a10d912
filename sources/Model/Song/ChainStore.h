// The 255 chains: for each chain 16 rows of a phrase number and a transposition, and the
// chain's in-use flag. Edited by the views on the main thread and read by the player while
// it computes a tick, both under the mixing lock.
#pragma once

#include "Model/Song/SongLimits.h"

class ChainStore {
public:
  ChainStore();
  ~ChainStore();
  ChainStore(const ChainStore&) = delete;
  ChainStore& operator=(const ChainStore&) = delete;

  // The lowest chain not in use, now marked in use; NO_MORE_CHAIN when all are.
  unsigned short GetNext();
  void SetUsed(int chain);
  // Clears every in-use flag; the contents stay.
  void ClearAllocation();
  bool IsUsed(int chain) const { return used[chain]; }

  // Row r of chain c through bounds: chains and rows outside the store read as empty (phrase
  // EMPTY_VALUE, transposition 0) and are never written.
  unsigned char GetPhrase(int chain, int row) const;
  void SetPhrase(int chain, int row, unsigned char phrase);
  unsigned char GetTranspose(int chain, int row) const;
  void SetTranspose(int chain, int row, unsigned char value);
  // Chain to's 16 rows become a copy of chain from's.
  void Copy(int from, int to);

  // Chain c, row r at c × 16 + r: a phrase number or EMPTY_VALUE.
  unsigned char* data;
  // Same indexing: added to the notes of the row's phrase modulo 256; 0 means none.
  unsigned char* transpose;
  bool used[CHAIN_COUNT];
};
