// The services the model benchmarks need, installed once per program: the POSIX file system
// and a logger that drops every line.
#pragma once

#include "Platform/Posix/UnixFileSystem.h"
#include "System/Console/Trace.h"

namespace benchsetup {

inline void InstallModelServices() {
  class NullLogger : public Trace::Logger {
  public:
    void AddLine(const char*) override {}
  };
  static UnixFileSystem fileSystem;
  static NullLogger logger;
  if (FileSystem::GetInstance() == nullptr) {
    FileSystem::Install(&fileSystem);
    Trace::GetInstance()->SetLogger(&logger);
  }
}

} // namespace benchsetup
