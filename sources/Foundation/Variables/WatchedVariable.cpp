#include "Foundation/Variables/WatchedVariable.h"

void WatchedVariable::OnChange() {
  // An observer that changes this variable again during its update causes no nested
  // notification.
  if (updating_ || !enabled_) {
    return;
  }
  updating_ = true;
  SetChanged();
  NotifyObservers(nullptr);
  updating_ = false;
}
