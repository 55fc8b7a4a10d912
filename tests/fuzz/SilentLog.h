// The fuzzers' log: one logger that drops every line, so that the readers' messages about a
// bad input neither slow the run down nor fill its output.
#pragma once

#include "System/Console/Trace.h"

inline void SilenceLog() {
  struct Silent : Trace::Logger {
    void AddLine(const char*) override {}
  };
  static Silent silent;
  Trace::GetInstance()->SetLogger(&silent);
}
