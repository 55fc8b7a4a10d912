/*
 * Init empties the file and reports whether it could be opened; AddLine reopens it in append mode,
 * so an Init after logging began erases earlier lines.
 */
#include "System/Console/FileLogger.h"

#include <cstdio>

FileLogger::FileLogger(const Path& path) : path_(path.GetPath()) {}

Result FileLogger::Init() {
  FILE* file = std::fopen(path_.c_str(), "w");
  if (file == nullptr) {
    return Result("Failed to open log file");
  }
  std::fclose(file);
  return Result::NoError;
}

void FileLogger::AddLine(const char* line) {
  FILE* file = std::fopen(path_.c_str(), "a");
  if (file == nullptr) {
    return;
  }
  std::fprintf(file, "%s\n", line);
  std::fclose(file);
}
