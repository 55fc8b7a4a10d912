// The ranges that numeric values restored from a save file are held in. A save file may be
// damaged or written by hand; the engine does arithmetic on these values on the render thread,
// where an absurd one overflows or spins a loop. Main thread, while a project is restored.
#pragma once

#include <cstddef>
#include <cstdint>

class VariableContainer;

struct ValueRange {
  uint32_t id;
  int32_t min;
  int32_t max;
  // Whether a value outside has no nearer end that means the same: it then becomes
  // outside (a table number past the store is no table, not the last table).
  bool replaceOutside = false;
  int32_t outside = 0;
};

// Holds each listed variable of the container within its range; the values moved are
// logged under "RESTORE", named by owner and variable.
void HoldInRanges(VariableContainer& variables, const ValueRange* ranges, size_t count,
                  const char* owner);

// The same for one value outside any container.
int32_t HoldInRange(int32_t value, int32_t min, int32_t max, const char* what);
