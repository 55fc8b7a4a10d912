/*
 * Clears, copies and tests the three command columns of a table. IsEmpty looks for exactly the
 * state that Reset writes, so the two must change together.
 */
#include "Model/Tables/Table.h"

#include "Model/Song/SongLimits.h"

void Table::Reset() {
  for (int i = 0; i < TABLE_STEPS; i++) {
    cmd1[i] = cmd2[i] = cmd3[i] = EMPTY_COMMAND;
    param1[i] = param2[i] = param3[i] = 0;
  }
}

void Table::CopyFrom(const Table& other) {
  for (int i = 0; i < TABLE_STEPS; i++) {
    cmd1[i] = other.cmd1[i];
    param1[i] = other.param1[i];
    cmd2[i] = other.cmd2[i];
    param2[i] = other.param2[i];
    cmd3[i] = other.cmd3[i];
    param3[i] = other.param3[i];
  }
}

bool Table::IsEmpty() const {
  for (int i = 0; i < TABLE_STEPS; i++) {
    // A parameter left without its command still makes the table non-empty.
    if (cmd1[i] != EMPTY_COMMAND || cmd2[i] != EMPTY_COMMAND || cmd3[i] != EMPTY_COMMAND ||
        param1[i] != 0 || param2[i] != 0 || param3[i] != 0) {
      return false;
    }
  }
  return true;
}
