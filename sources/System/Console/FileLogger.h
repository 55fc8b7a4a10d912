// The log file beside the program: emptied once by Init, then each line is appended with
// its own open, write and close, so the file holds every line even when the program dies.
#pragma once

#include "System/Console/Result.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

class FileLogger : public Trace::Logger {
public:
  explicit FileLogger(const Path& path);
  Result Init();
  void AddLine(const char* line) override;

private:
  std::string path_;
};
