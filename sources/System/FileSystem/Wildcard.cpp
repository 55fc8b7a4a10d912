#include "System/FileSystem/FileSystem.h"

namespace {

// Matches one character against the set starting after '['; returns the position after ']'
// through end, or none when the set is not closed (then '[' is taken literally).
bool MatchSet(const char* set, char c, const char** end) {
  bool invert = false;
  if (*set == '!') {
    invert = true;
    set++;
  }
  bool found = false;
  const char* p = set;
  bool first = true;
  while (*p != '\0' && (*p != ']' || first)) {
    if (p[1] == '-' && p[2] != ']' && p[2] != '\0') {
      if (c >= p[0] && c <= p[2]) {
        found = true;
      }
      p += 3;
    } else {
      if (c == *p) {
        found = true;
      }
      p++;
    }
    first = false;
  }
  if (*p != ']') {
    *end = nullptr;
    return false;
  }
  *end = p + 1;
  return found != invert;
}

} // namespace

bool WildcardMatch(const char* pattern, const char* text) {
  // Iterative matching with one backtrack point for the last '*', which is enough because a
  // later star always supersedes an earlier one.
  const char* starPattern = nullptr;
  const char* starText = nullptr;
  while (true) {
    if (*pattern == '*') {
      while (*pattern == '*') {
        pattern++;
      }
      starPattern = pattern;
      starText = text;
      continue;
    }
    if (*text == '\0') {
      if (*pattern == '\0') {
        return true;
      }
    } else if (*pattern != '\0') {
      bool matched = false;
      const char* next = pattern + 1;
      if (*pattern == '?') {
        matched = true;
      } else if (*pattern == '[') {
        const char* end = nullptr;
        bool inSet = MatchSet(pattern + 1, *text, &end);
        if (end != nullptr) {
          matched = inSet;
          next = end;
        } else {
          matched = *text == '[';
        }
      } else {
        matched = *pattern == *text;
      }
      if (matched) {
        pattern = next;
        text++;
        continue;
      }
    }
    if (starPattern == nullptr || *starText == '\0') {
      return false;
    }
    starText++;
    pattern = starPattern;
    text = starText;
  }
}
