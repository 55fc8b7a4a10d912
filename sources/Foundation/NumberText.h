// Locale-independent number conversions with the C library's lenient semantics: leading
// blanks and a sign are accepted, conversion stops at the first character that does not
// fit, text without a number gives 0. Save files and configuration must read "1.3" the same
// way whatever the user's locale says about decimal separators.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NumberText {

// Like atoi, but saturating at the 32-bit range instead of being undefined.
int32_t ToInt(const char* text);

// Like atof, with '.' as the decimal separator in every locale.
double ToDouble(const char* text);

// "%d" of value into buffer (at least 12 bytes).
void FormatInt(int32_t value, char* buffer, size_t size);

// "%f" of value (six decimals, '.' separator) into buffer.
void FormatFloat(double value, char* buffer, size_t size);

// Float to 32-bit integer truncated toward zero, saturating outside the range and giving 0
// for a value that is not a number.
int32_t TruncateToInt(double value);

} // namespace NumberText
