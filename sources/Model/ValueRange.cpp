/*
 * Brings restored numbers back into their allowed ranges, for a list of container variables or for
 * a single value, and logs each correction. Both bounds count as inside.
 */
#include "Model/ValueRange.h"

#include "Foundation/Variables/VariableContainer.h"
#include "System/Console/Trace.h"

void HoldInRanges(VariableContainer& variables, const ValueRange* ranges, size_t count,
                  const char* owner) {
  for (size_t i = 0; i < count; i++) {
    const ValueRange& range = ranges[i];
    Variable* variable = variables.FindVariable(range.id);
    // The list may name variables that this container does not have.
    if (variable == nullptr) {
      continue;
    }
    const int32_t value = variable->GetInt();
    if (value >= range.min && value <= range.max) {
      continue;
    }
    // In a range of 0-127, 200 becomes 127 and -5 becomes 0; with replaceOutside set and outside
    // at -1, both become -1.
    const int32_t held = range.replaceOutside ? range.outside
                         : value < range.min  ? range.min
                                              : range.max;
    Trace::Log("RESTORE", "%s: %s %d is outside %d-%d; restored as %d", owner,
               variable->GetName(), value, range.min, range.max, held);
    variable->SetInt(held, true);
  }
}

int32_t HoldInRange(int32_t value, int32_t min, int32_t max, const char* what) {
  if (value >= min && value <= max) {
    return value;
  }
  const int32_t held = value < min ? min : max;
  Trace::Log("RESTORE", "%s %d is outside %d-%d; restored as %d", what, value, min, max, held);
  return held;
}
