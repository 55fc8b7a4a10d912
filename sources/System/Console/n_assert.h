// The assertion handler: logs the failed expression, the source file (its last 20
// characters) and the line, then aborts the program.
#pragma once

[[noreturn]] void __NAssert(const char* expression, const char* file, int line);

#define NAssert(expression)                                                                        \
  do {                                                                                             \
    if (!(expression)) {                                                                           \
      __NAssert(#expression, __FILE__, __LINE__);                                                  \
    }                                                                                              \
  } while (0)
