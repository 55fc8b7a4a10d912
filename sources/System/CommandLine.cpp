// The shared command-line conventions; main thread.
#include "System/CommandLine.h"

#include "Foundation/Version.h"

#include <cstdio>
#include <cstring>

namespace CommandLine {

namespace {

// Matches the full name only, although getopt_long also takes unique abbreviations: with
// acceptKeys, a shortened "--outp=x" becomes a key.
bool IsLongOption(const option* options, const std::string& name) {
  for (const option* o = options; o != nullptr && o->name != nullptr; o++) {
    if (name == o->name) {
      return true;
    }
  }
  return false;
}

const option* FindByValue(const option* options, int value) {
  for (const option* o = options; o != nullptr && o->name != nullptr; o++) {
    if (o->flag == nullptr && o->val == value) {
      return o;
    }
  }
  return nullptr;
}

} // namespace

Parser::Parser(const char* program, int argc, char** argv, const option* longOptions,
               bool acceptKeys)
    : program_(program), longOptions_(longOptions) {
  // Slot 0 holds the program name in both lists because getopt_long and Config::ProcessArguments
  // start reading at index 1.
  arguments_.push_back(program);
  keys_.push_back(program);
  bool optionsEnded = false;
  for (int i = 1; i < argc; i++) {
    const std::string argument = argv[i];
    // The "--" itself holds no '=', so it stays in the arguments and getopt_long stops there too;
    // a later A=B is a positional.
    optionsEnded = optionsEnded || argument == "--";
    const size_t equals = argument.find('=');
    if (acceptKeys && !optionsEnded && equals != std::string::npos) {
      // For "--INVERT=YES", start is 2 and equals is 8, which gives "INVERT".
      const size_t start = argument.find_first_not_of('-');
      const std::string name = start != std::string::npos && start < equals
                                   ? argument.substr(start, equals - start)
                                   : std::string();
      // Without a dash the text cannot be an option, so "output=x" is a key even when a long
      // option is called output.
      const bool dashed = start != 0;
      if (name.find('/') == std::string::npos && !(dashed && IsLongOption(longOptions, name))) {
        keys_.push_back(argument);
        continue;
      }
    }
    arguments_.push_back(argument);
  }
  // Pointers are taken only once the list is complete, since a growing vector may move its
  // strings.
  for (std::string& argument : arguments_) {
    pointers_.push_back(&argument[0]);
  }
  pointers_.push_back(nullptr);
  // A fresh scan: the parser may run more than once in a process (the tests do).
  optind = 0;
  // Silences getopt's own messages; Next writes them instead.
  opterr = 0;
}

int Parser::Next(const char* shortOptions) {
  // A leading ':' makes a missing value answer ':' instead of '?'.
  std::string options = std::string(":") + shortOptions;
  int index = -1;
  const int result = getopt_long(static_cast<int>(arguments_.size()), pointers_.data(),
                                 options.c_str(), longOptions_, &index);
  if (result != '?' && result != ':') {
    return result;
  }
  // The argument getopt stopped at: the last one it took.
  const int at = optind > 0 ? optind - 1 : 0;
  const std::string argument = pointers_[at] != nullptr ? pointers_[at] : "";
  std::string shown = argument;
  // Short options can be bundled, so only the offending letter is shown: "-vq" with an unknown q
  // gives "-q".
  if (optopt != 0 && argument.rfind("--", 0) != 0) {
    shown = std::string("-") + static_cast<char>(optopt);
  }
  // "--help=yes" is reported as "--help". For a known option given a needless value optopt holds
  // its val, for an unknown long one it is 0, which separates the last two messages.
  const size_t equals = shown.find('=');
  const std::string name = shown.substr(0, equals);
  if (result == ':') {
    Refuse("option '" + name + "' needs a value");
  } else if (equals != std::string::npos && optopt != 0 && FindByValue(longOptions_, optopt)) {
    Refuse("option '" + name + "' takes no value");
  } else {
    Refuse("unknown option '" + name + "'");
  }
  return '?';
}

std::vector<std::string> Parser::Positionals() const {
  std::vector<std::string> positionals;
  // By the time it answers -1, getopt_long has moved the positionals behind the options; the bound
  // leaves out the closing null.
  for (size_t i = static_cast<size_t>(optind); i + 1 < pointers_.size(); i++) {
    positionals.push_back(pointers_[i]);
  }
  return positionals;
}

// The pointers lead into keys_, so they hold only while the parser lives, and no null ends the
// list.
std::vector<char*> Parser::KeyArguments() {
  keyPointers_.clear();
  for (std::string& key : keys_) {
    keyPointers_.push_back(&key[0]);
  }
  return keyPointers_;
}

// Does not end the program; the caller passes on the status.
int Parser::Refuse(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program_.c_str(), message.c_str(),
               program_.c_str());
  return kExitUsage;
}

void PrintVersion(const char* program) {
  std::printf("%s (%s) %s\n", program, Version::kName, Version::kNumber);
}

} // namespace CommandLine
