// The program's settings: text keys from "bin:config.xml" and from key=value arguments,
// kept in reading order. Built on the main thread at start-up, then only read.
#pragma once

#include "Foundation/T_Singleton.h"
#include "Foundation/Variables/VariableContainer.h"

class Config : public T_Singleton<Config>, public VariableContainer {
public:
  Config();

  // The text of a key, or none. Logs the value found under "CONFIG".
  const char* GetValue(const char* key);
  // A numeric key read as a decimal integer and held within min and max (a value outside is
  // logged and replaced by the nearer end), or fallback when the key is absent. Every
  // numeric key is read this way, so no value from the file reaches its user unchecked.
  int GetIntValue(const char* key, int fallback, int min, int max);
  void ProcessArguments(int argc, char** argv);

  // Reads a configuration document from memory; used by the constructor and by the fuzzer.
  void ReadDocument(const char* text, size_t length);

  // A configuration file is a few dozen lines; a larger one is not read.
  static constexpr size_t kMaxFileSize = 1024 * 1024;

private:
  // Sets the first key of that name, or appends a new one.
  void SetKey(const char* key, const char* value);
};
