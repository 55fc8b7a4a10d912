/*
 * Appends JSON to one string as the calls come in, with no tree kept. levels_ holds the open
 * objects and arrays and whether each is still empty; together with afterKey_ it lets BeforeValue
 * choose the comma and line break ahead of a value. Callers must balance each Begin with its End
 * and give a Key before each value in an object.
 */
#include "JsonWriter.h"

#include "Foundation/NumberText.h"

#include <cmath>
#include <cstdio>

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t Utf8Length(const std::string& text, size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // A sequence cut off by the end of the text counts as invalid, which also keeps the reads of
  // text[i + k] in range.
  if (length == 0 || i + length > text.size()) {
    return 0;
  }
  for (size_t k = 1; k < length; k++) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
      return 0;
    }
  }
  // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
  unsigned char next = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
  if ((length == 2 && c < 0xC2) || (c == 0xE0 && next < 0xA0) || (c == 0xED && next >= 0xA0) ||
      (c == 0xF0 && next < 0x90) || (c == 0xF4 && next >= 0x90) || c > 0xF4) {
    return 0;
  }
  return length;
}

} // namespace

std::string JsonWriter::Escape(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char buffer[8];
    switch (c) {
    case '"':
      out += "\\\"";
      i++;
      continue;
    case '\\':
      out += "\\\\";
      i++;
      continue;
    case '\n':
      out += "\\n";
      i++;
      continue;
    case '\r':
      out += "\\r";
      i++;
      continue;
    case '\t':
      out += "\\t";
      i++;
      continue;
    default:
      break;
    }
    if (c < 0x20 || c == 0x7F) {
      std::snprintf(buffer, sizeof(buffer), "\\u%04x", c);
      out += buffer;
      i++;
      continue;
    }
    size_t length = Utf8Length(text, i);
    if (length == 0) {
      std::snprintf(buffer, sizeof(buffer), "\\u%04x", c);
      out += buffer;
      i++;
      continue;
    }
    out.append(text, i, length);
    i += length;
  }
  return out + "\"";
}

void JsonWriter::NewLine() {
  out_ += '\n';
  out_.append(levels_.size() * 2, ' ');
}

// After a key the value stays on the key's line; inside a level, a comma goes before all but the
// first entry.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!levels_.empty()) {
    if (!levels_.back().empty) {
      out_ += ',';
    }
    levels_.back().empty = false;
    NewLine();
  }
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  levels_.push_back(Level{false, true});
}

void JsonWriter::EndObject() {
  bool empty = levels_.back().empty;
  // Popped before NewLine, so the closing brace is indented at the parent's depth. An empty object
  // stays {}.
  levels_.pop_back();
  if (!empty) {
    NewLine();
  }
  out_ += '}';
  if (levels_.empty()) {
    out_ += '\n';
  }
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  levels_.push_back(Level{true, true});
}

void JsonWriter::EndArray() {
  bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) {
    NewLine();
  }
  out_ += ']';
}

void JsonWriter::Key(const std::string& key) {
  BeforeValue();
  out_ += Escape(key);
  out_ += ": ";
  // Set after BeforeValue, which would otherwise clear it and skip the comma.
  afterKey_ = true;
}

void JsonWriter::String(const std::string& value) {
  BeforeValue();
  out_ += Escape(value);
}

void JsonWriter::Int(int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::Double(double value) {
  if (!std::isfinite(value)) {
    // Null calls BeforeValue itself; calling it here as well would write a second separator.
    Null();
    return;
  }
  BeforeValue();
  char text[64];
  NumberText::FormatFloat(value, text, sizeof(text));
  out_ += text;
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}
