/*
 * Converts text to numbers, numbers to text, and doubles to 32-bit integers. The parsers skip
 * blanks and take one sign themselves before reading digits. The formatters write into the
 * caller's buffer, whose size must not be 0 because one byte is set aside for the terminator.
 */
#include "Foundation/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace NumberText {

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

int32_t ToInt(const char* text) {
  if (text == nullptr) {
    return 0;
  }
  while (IsBlank(*text)) {
    text++;
  }
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    text++;
  }
  int64_t value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10 + (*text - '0');
    // The clamp is one above INT32_MAX so that "-2147483648" still comes out exact. It also keeps
    // the 64-bit value from overflowing, however many digits follow.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) {
      value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    text++;
  }
  if (negative) {
    value = -value;
  }
  if (value > INT32_MAX) {
    value = INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

double ToDouble(const char* text) {
  if (text == nullptr) {
    return 0.0;
  }
  while (IsBlank(*text)) {
    text++;
  }
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    text++;
  }
  double value = 0.0;
  const char* end = text + std::strlen(text);
  // from_chars accepts neither a sign nor a leading '.', which atof does.
  auto result = std::from_chars(text, end, value, std::chars_format::general);
  if (result.ec == std::errc::invalid_argument && *text == '.') {
    char buffer[64];
    buffer[0] = '0';
    size_t length = std::strlen(text);
    // One byte goes to the added '0', and at most 62 characters of the text are copied.
    if (length > sizeof(buffer) - 2) {
      length = sizeof(buffer) - 2;
    }
    std::memcpy(buffer + 1, text, length);
    result = std::from_chars(buffer, buffer + length + 1, value, std::chars_format::general);
  }
  if (result.ec == std::errc::invalid_argument) {
    return 0.0;
  }
  if (result.ec == std::errc::result_out_of_range) {
    value = HUGE_VAL;
  }
  return negative ? -value : value;
}

void FormatInt(int32_t value, char* buffer, size_t size) {
  // The longest result, "-2147483648", has 11 characters and to_chars writes no terminator, hence
  // the 12 bytes.
  auto result = std::to_chars(buffer, buffer + size - 1, value);
  *result.ptr = '\0';
}

void FormatFloat(double value, char* buffer, size_t size) {
  if (std::isnan(value)) {
    std::snprintf(buffer, size, value < 0 ? "-nan" : "nan");
    return;
  }
  if (std::isinf(value)) {
    std::snprintf(buffer, size, value < 0 ? "-inf" : "inf");
    return;
  }
  auto result = std::to_chars(buffer, buffer + size - 1, value, std::chars_format::fixed, 6);
  // A number that does not fit is replaced, not cut short: 1e20 needs 28 characters plus the
  // terminator.
  if (result.ec != std::errc()) {
    std::snprintf(buffer, size, "0.000000");
    return;
  }
  *result.ptr = '\0';
}

int32_t TruncateToInt(double value) {
  // This comes first because a NaN fails both range tests below and would reach the cast, which is
  // undefined for it. In range, 2.9 gives 2 and -2.9 gives -2.
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= 2147483647.0) {
    return INT32_MAX;
  }
  if (value <= -2147483648.0) {
    return INT32_MIN;
  }
  return static_cast<int32_t>(value);
}

} // namespace NumberText
