// Table rows, one step at a time. The player's tick, under the mixing lock.
#include "Player/TablePlayback.h"

#include "Foundation/FourCC.h"
#include "Model/Instruments/I_Instrument.h"
#include "Model/Tables/Table.h"
#include "Model/Tables/TableHolder.h"

#include <cstring>

// Walks the three command columns of a table and hands their rows to an instrument. Start picks
// the table; each Process call then has two halves. While the groove's tick count is 0 the current
// rows act, hops first and instrument commands after; then the groove decides whether the columns
// move on. With automation the instrument holds the positions and hop counters between steps, so
// they are loaded before the rows act and stored after the move.
void TablePlayback::Start(I_Instrument* instrument, int table, bool automated) {
  Table* data = &TableHolder::GetInstance()->GetTableData(table & 0x7F);
  // The same instrument restarting its automated table keeps rows, hop counters and groove; a
  // Reset in between clears table_ and so forces the full start below.
  if (automated && automated_ && instrument_ == instrument && table_ != nullptr) {
    table_ = data;
    tableNumber_ = table & 0x7F;
    return;
  }
  std::memset(position_, 0, sizeof(position_));
  std::memset(shownPosition_, 0, sizeof(shownPosition_));
  std::memset(hopped_, 0, sizeof(hopped_));
  std::memset(hopCount_, 0, sizeof(hopCount_));
  groove_ = {NO_GROOVE, 0, 0};
  instrument_ = instrument;
  automated_ = automated;
  table_ = data;
  tableNumber_ = table & 0x7F;
}

void TablePlayback::Reset() {
  table_ = nullptr;
  tableNumber_ = -1;
  std::memset(position_, 0, sizeof(position_));
  std::memset(hopped_, 0, sizeof(hopped_));
}

void TablePlayback::Read(int column, uint32_t& command, uint16_t& parameter) const {
  const int row = position_[column] & 0xF;
  switch (column) {
  case 0:
    command = table_->cmd1[row];
    parameter = table_->param1[row];
    break;
  case 1:
    command = table_->cmd2[row];
    parameter = table_->param2[row];
    break;
  default:
    command = table_->cmd3[row];
    parameter = table_->param3[row];
    break;
  }
}

bool TablePlayback::ProcessColumn(int column, int& killCountdown, int& retriggerOffset) {
  uint32_t command = 0;
  uint16_t parameter = 0;
  Read(column, command, parameter);
  bool hopped = false;
  if (command == FourCC("HOP ")) {
    const int times = parameter >> 8;
    uint8_t& counter = hopCount_[position_[column] & 0xF][column];
    // A counter of 0 means the hop is met afresh and loads its count. With 0x0203 the visits leave
    // 2, then 1, both hopping to row 3; the third leaves 0 and falls through to the next row. A
    // count of 0 hops on every visit.
    counter = counter > 0 ? static_cast<uint8_t>(counter - 1) : static_cast<uint8_t>(times);
    if (times == 0 || counter > 0) {
      position_[column] = parameter & 0xF;
    } else {
      // The last of the hops: the column carries on below the hop.
      position_[column] = (position_[column] + 1) % kRows;
      counter = 0;
    }
    // Read again so that the landing row's command acts in this same step; a further HOP there is
    // not followed until the next one.
    Read(column, command, parameter);
    hopped = true;
  }
  if (command == FourCC("KILL")) {
    killCountdown = (parameter & 0xFF) + 1;
  } else if (command == FourCC("GROV")) {
    groove_ = {static_cast<unsigned char>(parameter & 0x1F), 0, 0};
  } else if (command == FourCC("IRTG")) {
    retriggerOffset = parameter & 0xFF;
  }
  return hopped;
}

void TablePlayback::Process(int& killCountdown, int& retriggerOffset) {
  if (table_ == nullptr || instrument_ == nullptr) {
    return;
  }
  if (groove_.ticks == 0) {
    if (automated_) {
      TableSaveState state;
      instrument_->GetTableState(state);
      std::memcpy(hopCount_, state.hopCount, sizeof(hopCount_));
      for (int column = 0; column < kColumns; column++) {
        position_[column] = state.position[column] & 0xF;
      }
    }
    for (int column = 0; column < kColumns; column++) {
      hopped_[column] = ProcessColumn(column, killCountdown, retriggerOffset) ? 1 : 0;
    }
    // A separate pass, so hops, KILL and GROV of all columns are settled before the instrument
    // gets its first command.
    for (int column = 0; column < kColumns; column++) {
      uint32_t command = 0;
      uint16_t parameter = 0;
      Read(column, command, parameter);
      instrument_->ProcessCommand(channel_, command, parameter);
    }
    for (int column = 0; column < kColumns; column++) {
      shownPosition_[column] = position_[column];
    }
  }
  if (Groove::GetInstance()->UpdateGrooveState(groove_, true)) {
    for (int column = 0; column < kColumns; column++) {
      // A column that hopped stays on its landing row instead of stepping past it.
      if (!hopped_[column]) {
        position_[column] = (position_[column] + 1) % kRows;
      }
      hopped_[column] = 0;
    }
    if (automated_) {
      TableSaveState state;
      std::memcpy(state.hopCount, hopCount_, sizeof(hopCount_));
      for (int column = 0; column < kColumns; column++) {
        state.position[column] = position_[column];
      }
      instrument_->SetTableState(state);
    }
  }
}
