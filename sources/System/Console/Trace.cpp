/*
 * Formats a message behind its category prefix and hands the line to the logger; Log, Debug and
 * Error just wrap their variable arguments for VLog.
 */
#include "System/Console/Trace.h"

#include <cstdio>

// Returns the replaced logger so that a caller can reinstall it later.
Trace::Logger* Trace::SetLogger(Logger* logger) {
  Logger* previous = logger_;
  logger_ = logger;
  return previous;
}

void Trace::VLog(const char* category, const char* format, va_list arguments) {
  char line[kLineSize];
  int used = std::snprintf(line, sizeof(line), "[%s] ", category);
  if (used < 0) {
    used = 0;
  }
  // snprintf returns the length it needed, not what it stored: a category of 5000 characters gives
  // 5003. The test keeps the pointer inside the buffer and the remaining size from wrapping.
  if (used < kLineSize - 1) {
    std::vsnprintf(line + used, sizeof(line) - used, format, arguments);
  }
  Trace* trace = GetInstance();
  if (trace->logger_ != nullptr) {
    trace->logger_->AddLine(line);
  } else {
    std::printf("%s (logger uninit)\n", line);
    std::fflush(stdout);
  }
}

void Trace::Log(const char* category, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VLog(category, format, arguments);
  va_end(arguments);
}

void Trace::Debug(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VLog("-D-", format, arguments);
  va_end(arguments);
}

void Trace::Error(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VLog("*ERROR*", format, arguments);
  va_end(arguments);
}

void StdOutLogger::AddLine(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}
