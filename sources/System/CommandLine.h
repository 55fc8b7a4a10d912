// The command-line conventions that mofu and its tools share: options through getopt_long
// ("--opt value" and "--opt=value", options anywhere before "--"), -h/--help on standard
// output with exit status 0, --version, configuration keys as KEY=value arguments, and every
// option or argument a program does not take refused with a message and exit status 2.
// Main thread, before anything else runs.
#pragma once

#include <getopt.h>
#include <string>
#include <vector>

namespace CommandLine {

// Exit statuses every program uses the same way; a program documents the others it has.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

class Parser {
public:
  // longOptions ends with an entry of zeros. With acceptKeys, an argument holding '=' whose
  // name (after any leading '-') holds no '/' and is none of the long options is a
  // configuration key, as the program's own command line takes them: INVERT=YES,
  // -INVERT=YES and --INVERT=YES alike.
  Parser(const char* program, int argc, char** argv, const option* longOptions, bool acceptKeys);

  // The next option, as getopt_long answers it: its value (the short letter or the long
  // option's val), -1 once the options are done. An unknown option, a missing value or a
  // value given to an option that takes none writes its message and answers '?'.
  int Next(const char* shortOptions);
  // The value of the option Next answered.
  const char* Value() const { return optarg; }

  // The arguments that are neither options nor keys, in order; valid once Next answered -1.
  std::vector<std::string> Positionals() const;
  // The keys in the form Config::ProcessArguments takes: the program name, then each key.
  std::vector<char*> KeyArguments();
  bool HasKeys() const { return keys_.size() > 1; }

  // "program: message" and "Try 'program --help'." on standard error; answers kExitUsage.
  int Refuse(const std::string& message) const;

  const std::string& Program() const { return program_; }

private:
  std::string program_;
  const option* longOptions_;
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
  std::vector<std::string> keys_;
  std::vector<char*> keyPointers_;
};

// "mofu-render (Velmora) 0.1.0" on standard output.
void PrintVersion(const char* program);

} // namespace CommandLine
