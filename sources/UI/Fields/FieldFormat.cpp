/*
 * Conversions reduces a format to its conversion letters, Integer and Text compare these with the
 * arguments they can supply, and only then does the format reach snprintf. The result is finally
 * shortened by Cut.
 */
#include "UI/Fields/FieldFormat.h"

#include <cstdio>
#include <cstring>

namespace {

// The conversion letters of the format in order; false when one is not a plain conversion.
bool Conversions(const std::string& format, std::string& letters) {
  // For "tempo: %d [%2.2x]" the letters become "dx"; "%%" adds none, since it takes no argument.
  letters.clear();
  for (size_t i = 0; i < format.size(); i++) {
    if (format[i] != '%') {
      continue;
    }
    i++;
    if (i < format.size() && format[i] == '%') {
      continue;
    }
    while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr) {
      i++;
    }
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      i++;
    }
    if (i < format.size() && format[i] == '.') {
      i++;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        i++;
      }
    }
    // The format ended inside a conversion, as in "50%" or "%2.".
    if (i >= format.size()) {
      return false;
    }
    // Whatever follows the flags, width and precision is taken as the letter, so "*" or the "l" of
    // "%ld" is stored here and refused by the callers' checks.
    letters += format[i];
  }
  return true;
}

std::string Cut(const char* text) {
  std::string result(text);
  if (result.size() > FieldFormat::kMaxLength) {
    result.resize(FieldFormat::kMaxLength);
  }
  return result;
}

} // namespace

namespace FieldFormat {

std::string Integer(const std::string& format, int value) {
  std::string letters;
  if (!Conversions(format, letters) || letters.size() > 2) {
    return kBadFormat;
  }
  for (char letter : letters) {
    if (std::strchr("diuoxXc", letter) == nullptr) {
      return kBadFormat;
    }
  }
  char text[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The value is passed twice for formats with two conversions; printf ignores arguments the
  // format does not use.
  std::snprintf(text, sizeof(text), format.c_str(), value, value);
#pragma GCC diagnostic pop
  return Cut(text);
}

std::string Text(const std::string& format, const char* value) {
  std::string letters;
  if (!Conversions(format, letters) || letters.size() > 1 ||
      (letters.size() == 1 && letters[0] != 's')) {
    return kBadFormat;
  }
  char text[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(text, sizeof(text), format.c_str(), value != nullptr ? value : "");
#pragma GCC diagnostic pop
  return Cut(text);
}

} // namespace FieldFormat
