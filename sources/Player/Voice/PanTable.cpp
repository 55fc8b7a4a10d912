// Equal-power pan gains, built once (first note start, main or render thread under the lock).
#include "Player/Voice/PanTable.h"

#include <cmath>

namespace {
struct Table {
  int32_t gains[PanTable::kSize];
  Table() {
    for (int i = 0; i < PanTable::kSize; i++) {
      gains[i] = static_cast<int32_t>(std::floor(32768.0 * std::sqrt(i / 254.0)));
    }
  }
};
} // namespace

const int32_t* PanTable::Get() {
  static const Table table;
  return table.gains;
}
