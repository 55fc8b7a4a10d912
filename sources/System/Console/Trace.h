// The program's log: one line per call, "[" category "] " message, handed to the installed
// logger. Callable from any thread: each call formats into its own stack buffer and takes no
// lock. Without a logger, lines go to standard output with " (logger uninit)".
#pragma once

#include "Foundation/T_Singleton.h"

#include <cstdarg>

#if defined(__GNUC__)
#define VELMORA_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define VELMORA_PRINTF(f, a)
#endif

class Trace : public T_Singleton<Trace> {
public:
  class Logger {
  public:
    virtual ~Logger() = default;
    virtual void AddLine(const char* line) = 0;
  };

  // The caller keeps ownership of both loggers.
  Logger* SetLogger(Logger* logger);
  Logger* GetLogger() const { return logger_; }

  static void Log(const char* category, const char* format, ...) VELMORA_PRINTF(2, 3);
  static void VLog(const char* category, const char* format, va_list arguments);
  static void Debug(const char* format, ...) VELMORA_PRINTF(1, 2);
  static void Error(const char* format, ...) VELMORA_PRINTF(1, 2);

  // A formatted line longer than this is cut at the buffer's end.
  static constexpr int kLineSize = 4096;

private:
  Logger* logger_ = nullptr;
};

class StdOutLogger : public Trace::Logger {
public:
  void AddLine(const char* line) override;
};
