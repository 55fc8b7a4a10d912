// The progress line that loaders write onto the screen while a project is built ("Restoring
// allocation", "About to load project"). The application window installs itself as the
// instance; without one, Set does nothing. Main thread.
#pragma once

#include "Foundation/T_Factory.h"
#include "System/Console/Trace.h"

class Status : public T_Factory<Status> {
public:
  virtual ~Status() = default;
  virtual void Print(const char* text) = 0;

  // Formats into a 4096-byte buffer and hands the text to the installed instance.
  static void Set(const char* format, ...) VELMORA_PRINTF(1, 2);
};
