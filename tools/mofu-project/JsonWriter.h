// A small streaming JSON writer: objects, arrays, strings (escaped, with bytes that are not
// UTF-8 written as \u00XX so the output stays valid), integers, decimal numbers, booleans and
// null, indented by two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class JsonWriter {
public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The key of the next value in the current object.
  void Key(const std::string& key);
  void String(const std::string& value);
  void Int(int64_t value);
  void Bool(bool value);
  // A decimal number with '.' in every locale; a value that is not finite is written null.
  void Double(double value);
  void Null();

  const std::string& Text() const { return out_; }
  static std::string Escape(const std::string& text);

private:
  void BeforeValue();
  void NewLine();

  struct Level {
    bool array;
    bool empty;
  };
  std::string out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};
