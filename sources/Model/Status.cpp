/*
 * Formats a message for the installed status line, cutting it at 4095 characters; without an
 * instance nothing is formatted.
 */
#include "Model/Status.h"

#include <cstdarg>
#include <cstdio>

void Status::Set(const char* format, ...) {
  Status* status = GetInstance();
  if (status == nullptr) {
    return;
  }
  char text[4096];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  status->Print(text);
}
