// The program's entry point: reads the command line, then hands over to the platform's boot,
// main loop and shutdown.
#include "Application/Application.h"
#include "Platform/QZSDLSystem.h"
#include "System/CommandLine.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kHelp[] =
    "Usage: mofu [OPTION]... [KEY=VALUE]...\n"
    "The tracker. It runs from the folder that holds its config.xml and mapping.xml and\n"
    "writes its log to mofu.log there. KEY=VALUE arguments set configuration keys, over\n"
    "those of config.xml (for example ROOTFOLDER=/mnt/music).\n"
    "\n"
    "      --root DIR      the folder of the projects (the key ROOTFOLDER)\n"
    "      --script FILE   play a test script of presses, releases and captures (the key\n"
    "                      SCRIPT)\n"
    "  -h, --help          this text\n"
    "      --version       the version\n"
    "\n"
    "Exit status: 0 done; 1 the program could not start; 2 bad command line; 3 a test script\n"
    "could not be read, named an input that does not exist, could not write a capture, or\n"
    "the program did not quit after its last step.\n";

// Options without a short letter are numbered from 256, above any character value, so they cannot
// clash with a letter that the parser returns. Help uses 'h' itself, so -h and --help reach the
// same case.
enum OptionId { kOptHelp = 'h', kOptRoot = 256, kOptScript, kOptVersion };

const option kOptions[] = {
    {"root", required_argument, nullptr, kOptRoot},
    {"script", required_argument, nullptr, kOptScript},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

} // namespace

// Options become configuration keys, and the platform boots only once the whole command line is
// accepted, so help, version and usage errors return with nothing started.
int main(int argc, char** argv) {
  CommandLine::Parser parser("mofu", argc, argv, kOptions, true);
  // Owns the text that the key pointers refer to, so it has to live until Boot has read them.
  std::vector<std::string> optionKeys;
  for (int option = parser.Next("h"); option != -1; option = parser.Next("h")) {
    switch (option) {
    case kOptRoot:
      optionKeys.push_back(std::string("ROOTFOLDER=") + parser.Value());
      break;
    case kOptScript:
      optionKeys.push_back(std::string("SCRIPT=") + parser.Value());
      break;
    case kOptHelp:
      std::fputs(kHelp, stdout);
      return CommandLine::kExitOk;
    case kOptVersion:
      CommandLine::PrintVersion("mofu");
      return CommandLine::kExitOk;
    default:
      return CommandLine::kExitUsage;
    }
  }
  const std::vector<std::string> positionals = parser.Positionals();
  if (!positionals.empty()) {
    return parser.Refuse("unexpected argument '" + positionals[0] + "'");
  }
  // The keys as the configuration takes them: given keys first, so that an option given as
  // such wins over a key of the same name.
  std::vector<char*> keys = parser.KeyArguments();
  // Pointers are taken only after the option loop, because a growing vector may move its strings.
  // With ROOTFOLDER=/b and --root /a given, Boot receives ROOTFOLDER=/b first and ROOTFOLDER=/a
  // after it.
  for (std::string& key : optionKeys) {
    keys.push_back(&key[0]);
  }
  if (!QZSDLSystem::Boot(static_cast<int>(keys.size()), keys.data())) {
    return CommandLine::kExitFailed;
  }
  WindowParams params;
  Application::GetInstance()->Init(params);
  // The main loop's result is kept across the shutdown, since it becomes the program's exit
  // status.
  const int status = QZSDLSystem::MainLoop();
  QZSDLSystem::Shutdown();
  return status;
}
