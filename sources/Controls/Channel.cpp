/*
 * Stores a channel's value and marks real changes; notifying is left to callers.
 */
#include "Controls/Channel.h"

void Channel::SetValue(float value, bool notify) {
  if (value == value_) {
    return;
  }
  value_ = value;
  if (notify) {
    SetChanged();
  }
}
