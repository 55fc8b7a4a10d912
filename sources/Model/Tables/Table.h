// One table: three columns of 16 rows, each row a four-character command and its 16-bit
// parameter. Read by the table players while a tick is computed and edited by the table
// view, both under the mixing lock.
#pragma once

#include <cstdint>

constexpr int TABLE_STEPS = 16;

class Table {
public:
  Table() { Reset(); }

  // Every command "----", every parameter 0.
  void Reset();
  void CopyFrom(const Table& other);
  bool IsEmpty() const;

  uint32_t cmd1[TABLE_STEPS];
  unsigned short param1[TABLE_STEPS];
  uint32_t cmd2[TABLE_STEPS];
  unsigned short param2[TABLE_STEPS];
  uint32_t cmd3[TABLE_STEPS];
  unsigned short param3[TABLE_STEPS];
};
