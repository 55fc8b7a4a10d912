#include "System/Config.h"

#include "Foundation/NumberText.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <cstring>
#include <tinyxml2.h>

namespace {

// Each child element of the root is one key: its tag is the name and its attribute "value"
// (else "VALUE") the text. Only the root's own children count.
void ReadKeys(tinyxml2::XMLDocument& document, VariableContainer& keys) {
  tinyxml2::XMLElement* root = document.FirstChildElement("CONFIG");
  if (root == nullptr) {
    root = document.FirstChildElement("QZCONFIG");
  }
  if (root == nullptr) {
    return;
  }
  for (tinyxml2::XMLElement* key = root->FirstChildElement(); key != nullptr;
       key = key->NextSiblingElement()) {
    const char* value = key->Attribute("value");
    if (value == nullptr) {
      value = key->Attribute("VALUE");
    }
    if (key->Name() != nullptr && value != nullptr) {
      keys.Insert(new Variable(key->Name(), 0, value));
    }
  }
}

} // namespace

Config::Config() {
  Path path("bin:config.xml");
  std::string resolved = path.GetPath();
  Trace::Log("CONFIG", "Got config path=%s", resolved.c_str());
  // Read through the file system, which opens regular files only: a FIFO named config.xml
  // would otherwise hold the start-up for ever.
  std::string text;
  std::string reason;
  if (!FileSystemService::ReadFile(resolved.c_str(), kMaxFileSize, text, &reason)) {
    if (reason != kNoSuchFile) {
      Trace::Log("CONFIG", "Cannot read %s: %s", resolved.c_str(), reason.c_str());
    }
    Trace::Log("CONFIG", "No (bad?) config.xml");
    return;
  }
  ReadDocument(text.data(), text.size());
}

void Config::ReadDocument(const char* text, size_t length) {
  tinyxml2::XMLDocument document;
  if (document.Parse(text, length) != tinyxml2::XML_SUCCESS) {
    // Where the parser stopped and why, so a typo in the file can be found.
    Trace::Log("CONFIG", "config.xml line %d: %s", document.ErrorLineNum(),
               document.ErrorStr() != nullptr ? document.ErrorStr() : "not XML");
    Trace::Log("CONFIG", "No (bad?) config.xml");
    return;
  }
  ReadKeys(document, *this);
}

const char* Config::GetValue(const char* key) {
  Variable* variable = FindVariable(key);
  if (variable == nullptr) {
    return nullptr;
  }
  const char* value = variable->GetString();
  Trace::Log("CONFIG", "Got value for %s=%s", key, value);
  return value;
}

int Config::GetIntValue(const char* key, int fallback, int min, int max) {
  const char* text = GetValue(key);
  if (text == nullptr) {
    return fallback;
  }
  int value = NumberText::ToInt(text);
  if (value < min || value > max) {
    int held = value < min ? min : max;
    Trace::Log("CONFIG", "%s=%s is outside %d-%d; using %d", key, text, min, max, held);
    return held;
  }
  return value;
}

void Config::SetKey(const char* key, const char* value) {
  Variable* variable = FindVariable(key);
  if (variable != nullptr) {
    variable->SetString(value);
  } else {
    Insert(new Variable(key, 0, value));
  }
}

void Config::ProcessArguments(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    const char* argument = argv[i];
    while (*argument == '-') {
      argument++;
    }
    const char* equals = std::strchr(argument, '=');
    if (equals == nullptr) {
      continue;
    }
    std::string key(argument, equals - argument);
    SetKey(key.c_str(), equals + 1);
  }
}
