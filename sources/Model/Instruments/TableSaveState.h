// The table position an instrument keeps for "table automation": the table player copies
// it in and out so that the table moves on by one row per note instead of per tick.
#pragma once

#include <cstdint>

struct TableSaveState {
  // Hop counters by row and column, in the table player's layout.
  unsigned char hopCount[16][3];
  // Row of each column.
  int32_t position[3];
};
