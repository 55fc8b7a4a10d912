/*
 * Holds one value under a fixed type and converts on the way in and out, so callers may read or
 * write it as int, float, bool or text. Numbers, bools and list indexes share a 32-bit union,
 * while text lives in separate strings, and the type selects which is valid. Each setter stores
 * first and then calls Changed, so the listener already sees the new value when it is told;
 * OnChange follows only if notification was asked for.
 */
#include "Foundation/Variables/Variable.h"

#include "Foundation/NumberText.h"

#include <cstring>
#include <strings.h>

Variable::Variable(const char* name, uint32_t id, int value) : name_(name), id_(id), type_(INT) {
  value_.i = value;
  defaultValue_ = value_;
  buffer_[0] = '\0';
}

Variable::Variable(const char* name, uint32_t id, float value)
    : name_(name), id_(id), type_(FLOAT) {
  value_.f = value;
  defaultValue_ = value_;
  buffer_[0] = '\0';
}

Variable::Variable(const char* name, uint32_t id, bool value) : name_(name), id_(id), type_(BOOL) {
  // Clears the whole word first: the bool fills only part of it, and GetDefaultInt reads the
  // default back as an int.
  value_.i = 0;
  value_.b = value;
  defaultValue_ = value_;
  buffer_[0] = '\0';
}

Variable::Variable(const char* name, uint32_t id, const char* value)
    : name_(name), id_(id), type_(STRING), stringValue_(value ? value : ""),
      stringDefault_(value ? value : "") {
  value_.i = 0;
  defaultValue_ = value_;
  buffer_[0] = '\0';
}

Variable::Variable(const char* name, uint32_t id, const char* const* list, int size, int index)
    : name_(name), id_(id), type_(CHAR_LIST), list_(list), listSize_(size) {
  value_.index = index;
  defaultValue_ = value_;
  buffer_[0] = '\0';
}

int Variable::GetInt() const {
  switch (type_) {
  case INT:
    return value_.i;
  case FLOAT:
    return NumberText::TruncateToInt(value_.f);
  case BOOL:
    return value_.b ? 1 : 0;
  case CHAR_LIST:
    return value_.index;
  case STRING:
    return NumberText::ToInt(stringValue_.c_str());
  }
  return 0;
}

float Variable::GetFloat() const {
  switch (type_) {
  case INT:
    return static_cast<float>(value_.i);
  case FLOAT:
    return value_.f;
  case BOOL:
    return value_.b ? 1.0f : 0.0f;
  case CHAR_LIST:
    return static_cast<float>(value_.index);
  case STRING:
    return static_cast<float>(NumberText::ToDouble(stringValue_.c_str()));
  }
  return 0.0f;
}

bool Variable::GetBool() const {
  switch (type_) {
  case INT:
    return value_.i != 0;
  case FLOAT:
    return value_.f != 0.0f;
  case BOOL:
    return value_.b;
  case CHAR_LIST:
    return value_.index != 0;
  case STRING:
    return false;
  }
  return false;
}

const char* Variable::GetString() {
  switch (type_) {
  case INT:
    NumberText::FormatInt(value_.i, buffer_, sizeof(buffer_));
    return buffer_;
  case FLOAT:
    NumberText::FormatFloat(value_.f, buffer_, sizeof(buffer_));
    return buffer_;
  case BOOL:
    return value_.b ? "true" : "false";
  case CHAR_LIST:
    // Indexes are stored without a range check, and a text that matches no entry leaves -1, so the
    // index is tested here before the list is read.
    if (list_ == nullptr || value_.index < 0 || value_.index >= listSize_ ||
        list_[value_.index] == nullptr) {
      return "(null)";
    }
    return list_[value_.index];
  case STRING:
    return stringValue_.c_str();
  }
  return "";
}

void Variable::SetInt(int value, bool notify) {
  switch (type_) {
  case INT:
    value_.i = value;
    break;
  case FLOAT:
    value_.f = static_cast<float>(value);
    break;
  case BOOL:
    value_.b = value != 0;
    break;
  case CHAR_LIST:
    value_.index = value;
    break;
  case STRING: {
    // Room for the longest 32-bit value: -2147483648 takes 11 characters plus the terminator.
    char text[16];
    NumberText::FormatInt(value, text, sizeof(text));
    stringValue_ = text;
    break;
  }
  }
  Changed(notify);
}

void Variable::SetFloat(float value, bool notify) {
  switch (type_) {
  case INT:
    value_.i = NumberText::TruncateToInt(value);
    break;
  case FLOAT:
    value_.f = value;
    break;
  case BOOL:
    value_.b = value != 0.0f;
    break;
  case CHAR_LIST:
    value_.index = NumberText::TruncateToInt(value);
    break;
  case STRING: {
    char text[64];
    NumberText::FormatFloat(value, text, sizeof(text));
    stringValue_ = text;
    break;
  }
  }
  Changed(notify);
}

void Variable::SetBool(bool value, bool notify) {
  switch (type_) {
  case INT:
    value_.i = value ? 1 : 0;
    break;
  case FLOAT:
    value_.f = value ? 1.0f : 0.0f;
    break;
  case BOOL:
    value_.b = value;
    break;
  case CHAR_LIST:
    value_.index = value ? 1 : 0;
    break;
  case STRING:
    stringValue_ = value ? "true" : "false";
    break;
  }
  Changed(notify);
}

void Variable::SetString(const char* text, bool notify) {
  if (text == nullptr) {
    text = "";
  }
  switch (type_) {
  case INT:
    value_.i = NumberText::ToInt(text);
    break;
  case FLOAT:
    value_.f = static_cast<float>(NumberText::ToDouble(text));
    break;
  case BOOL:
    // Only the exact, lower-case text "false" gives false; "0" or "False" gives true.
    value_.b = std::strcmp(text, "false") != 0;
    break;
  case CHAR_LIST: {
    // The first entry that begins with the text, ignoring case, wins.
    value_.index = -1;
    // Comparing just the text's own length makes this a prefix match. With the entries "Saw" and
    // "Sine", "s" gives 0, "SI" gives 1 and "x" leaves -1. A text of length zero matches the first
    // entry that is not null.
    size_t length = std::strlen(text);
    for (int i = 0; list_ != nullptr && i < listSize_; i++) {
      if (list_[i] != nullptr && strncasecmp(list_[i], text, length) == 0) {
        value_.index = i;
        break;
      }
    }
    break;
  }
  case STRING:
    stringValue_ = text;
    break;
  }
  Changed(notify);
}

// Tells the listener but does not call OnChange, so a typed copy of the value stays current while
// observers of a watched variable hear nothing.
void Variable::Reset() {
  if (type_ == STRING) {
    stringValue_ = stringDefault_;
  } else {
    value_ = defaultValue_;
  }
  Told();
}

// Takes over the other variable's type along with its value and choices; name, identifier, default
// and listener stay this variable's own. The list pointer is shared, so the choices must outlive
// both. OnChange runs unconditionally here.
void Variable::CopyFrom(Variable& other) {
  type_ = other.type_;
  value_ = other.value_;
  list_ = other.list_;
  listSize_ = other.listSize_;
  Told();
  OnChange();
}
