// Filling a field's printf format with its value, checked first: a format whose conversions
// do not take what the field supplies gives "++wtf++" instead of undefined behaviour. Integer
// formats take one or two integer conversions (d, i, u, o, x, X, c), both given the same
// value, so "tempo: %d [%2.2x]  " shows a tempo in decimal and hexadecimal; text formats take
// one "%s". Flags, width and precision are allowed; "*" and length modifiers are not. The
// result is at most 79 characters.
#pragma once

#include <string>

namespace FieldFormat {

constexpr const char* kBadFormat = "++wtf++";
constexpr size_t kMaxLength = 79;

std::string Integer(const std::string& format, int value);
std::string Text(const std::string& format, const char* text);

} // namespace FieldFormat
