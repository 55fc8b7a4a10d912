// The table player of one song channel: walks a table's three command columns one row per
// tick (or per table-groove step, or per note when the instrument automates its table),
// acting on "HOP ", "KILL", "GROV" and "IRTG" itself and handing every row's commands to the
// instrument. The player's tick on the render thread, and playback start on the main thread,
// both under the mixing lock.
#pragma once

#include "Model/Instruments/TableSaveState.h"
#include "Model/Tables/Groove.h"

#include <cstdint>

class I_Instrument;
class Table;

class TablePlayback {
public:
  static constexpr int kColumns = 3;
  static constexpr int kRows = 16;

  explicit TablePlayback(int channel = 0) : channel_(channel) {}

  void SetChannel(int channel) { channel_ = channel; }

  // Starts table number (0-127) for the instrument (none allowed). An automated start for
  // the instrument that already automates a table here only replaces the table.
  void Start(I_Instrument* instrument, int table, bool automated);
  // Stops the table; positions and hop flags are cleared, the hop counters kept.
  void Reset();
  // One row step: kill countdown in and out, retrigger offset out (left alone when no
  // "IRTG" acted).
  void Process(int& killCountdown, int& retriggerOffset);

  bool IsRunning() const { return table_ != nullptr; }
  bool IsAutomated() const { return automated_; }
  I_Instrument* GetInstrument() const { return instrument_; }
  const Table* GetTable() const { return table_; }
  int GetTableNumber() const { return tableNumber_; }
  int GetPosition(int column) const { return position_[column]; }
  // The positions of the last processed row, for the table view.
  int GetShownPosition(int column) const { return shownPosition_[column]; }
  int GetHopCount(int row, int column) const { return hopCount_[row][column]; }
  const GrooveState& GetTableGroove() const { return groove_; }

private:
  // Hop handling of a column; returns whether it hopped. Acts on the column's command.
  bool ProcessColumn(int column, int& killCountdown, int& retriggerOffset);
  void Read(int column, uint32_t& command, uint16_t& parameter) const;

  const Table* table_ = nullptr;
  int tableNumber_ = -1;
  int position_[kColumns] = {0, 0, 0};      // rows 0-15
  int shownPosition_[kColumns] = {0, 0, 0}; // rows 0-15
  uint8_t hopped_[kColumns] = {0, 0, 0};
  I_Instrument* instrument_ = nullptr;
  int channel_ = 0;
  bool automated_ = false;
  uint8_t hopCount_[kRows][kColumns] = {}; // hops left per row and column
  GrooveState groove_ = {NO_GROOVE, 0, 0};
};
