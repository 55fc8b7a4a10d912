/*
 * The three lines go through Trace::Error before std::abort, because abort runs no destructors and
 * does not return.
 */
#include "System/Console/n_assert.h"
#include "System/Console/Trace.h"

#include <cstdlib>
#include <cstring>

void __NAssert(const char* expression, const char* file, int line) {
  Trace::Error("Assertion failed: %s", expression);
  size_t length = std::strlen(file);
  Trace::Error("  >> file [%s]", length > 20 ? file + length - 20 : file);
  Trace::Error("  >> line %d", line);
  std::abort();
}
