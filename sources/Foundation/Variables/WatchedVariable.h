// A variable whose changes with notification reach its observers, unless notifications are
// switched off for all watched variables (as while a save file is restored).
#pragma once

#include "Foundation/Observable.h"
#include "Foundation/Variables/Variable.h"

class WatchedVariable : public Variable, public Observable {
public:
  WatchedVariable(const char* name, uint32_t id, int value) : Variable(name, id, value) {}
  WatchedVariable(const char* name, uint32_t id, bool value) : Variable(name, id, value) {}
  WatchedVariable(const char* name, uint32_t id, const char* const* list, int size, int index)
      : Variable(name, id, list, size, index) {}

  static void Enable() { enabled_ = true; }
  static void Disable() { enabled_ = false; }
  static bool IsEnabled() { return enabled_; }

protected:
  void OnChange() override;

private:
  bool updating_ = false;
  static inline bool enabled_ = true;
};
