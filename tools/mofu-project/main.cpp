// mofu-project: a project folder as the program loads it, for musicians and for tests.
//   mofu-project info FOLDER [KEY=VALUE...]        what the folder holds, as JSON on stdout
//   mofu-project resave FOLDER OUT [KEY=VALUE...]  the folder's save file, saved again to OUT
// KEY=VALUE arguments are configuration keys, as on the program's command line. The folder
// is never written to. Log lines are kept out of the output; --log sends them to stderr.
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/ProjectLoader.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "ProjectReport.h"
#include "System/CommandLine.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class QuietLogger : public Trace::Logger {
public:
  explicit QuietLogger(bool echo) : echo_(echo) {}
  void AddLine(const char* line) override {
    if (echo_) {
      std::fprintf(stderr, "%s\n", line);
    }
  }

private:
  bool echo_;
};

const char kHelp[] =
    "Usage: mofu-project [OPTION]... info FOLDER [KEY=VALUE]...\n"
    "       mofu-project [OPTION]... resave FOLDER OUT [KEY=VALUE]...\n"
    "Loads a project folder as the tracker does, without writing to it.\n"
    "  info     prints what the folder holds as JSON on standard output (the README describes\n"
    "           its fields)\n"
    "  resave   saves the folder's save file again to OUT, outside the folder\n"
    "KEY=VALUE arguments are configuration keys, as on the tracker's command line.\n"
    "\n"
    "      --log       write the log to standard error\n"
    "  -h, --help      this text\n"
    "      --version   the version\n"
    "\n"
    "Exit status: 0 done; 1 the folder or its save file could not be read, or OUT could not\n"
    "be written; 2 bad command line.\n";

enum OptionId { kOptHelp = 'h', kOptLog = 256, kOptVersion };

const option kOptions[] = {
    {"log", no_argument, nullptr, kOptLog},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "mofu-project: %s\n", message.c_str());
  return 1;
}

// The real path of a folder, or the text itself when it cannot be resolved.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& file) {
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

} // namespace

int main(int argc, char** argv) {
  CommandLine::Parser parser("mofu-project", argc, argv, kOptions, true);
  bool log = false;
  for (int option = parser.Next("h"); option != -1; option = parser.Next("h")) {
    switch (option) {
    case kOptLog:
      log = true;
      break;
    case kOptHelp:
      std::fputs(kHelp, stdout);
      return CommandLine::kExitOk;
    case kOptVersion:
      CommandLine::PrintVersion("mofu-project");
      return CommandLine::kExitOk;
    default:
      return CommandLine::kExitUsage;
    }
  }
  const std::vector<std::string> positionals = parser.Positionals();
  if (positionals.empty()) {
    return parser.Refuse("no command given: info or resave");
  }
  const std::string command = positionals[0];
  const size_t wanted = command == "info" ? 2 : command == "resave" ? 3 : 0;
  if (wanted == 0) {
    return parser.Refuse("unknown command '" + command + "': info or resave");
  }
  if (positionals.size() < wanted) {
    return parser.Refuse(command == "info" ? "info needs a FOLDER"
                                           : "resave needs a FOLDER and OUT");
  }
  if (positionals.size() > wanted) {
    return parser.Refuse("unexpected argument '" + positionals[wanted] + "'");
  }

  QuietLogger logger(log);
  Trace::GetInstance()->SetLogger(&logger);
  UnixFileSystem fileSystem;
  FileSystem::Install(&fileSystem);
  // The configuration comes from the command line only: no program folder to read it from.
  std::vector<char*> keys = parser.KeyArguments();
  Config::GetInstance()->ProcessArguments(static_cast<int>(keys.size()), keys.data());
  PersistencyService::GetInstance();

  std::string folder = RealPath(positionals[1]);
  std::string out;
  if (command == "resave") {
    out = positionals[2];
    const std::string outFolder = RealPath(FolderOf(out));
    if (outFolder == folder || outFolder.rfind(folder + "/", 0) == 0) {
      return Fail("OUT must not be inside the project folder " + folder);
    }
  }

  ProjectLoader::Outcome outcome = ProjectLoader::Load(Path(folder));
  if (outcome.result.Failed()) {
    return Fail(outcome.result.GetMessage());
  }
  int status = 0;
  if (command == "info") {
    std::string report = ProjectReport::Build(folder, *outcome.project, outcome.hadSaveFile);
    std::fwrite(report.data(), 1, report.size(), stdout);
  } else {
    Result saved = PersistencyService::GetInstance()->Save(Path(out));
    if (saved.Failed()) {
      status = Fail(saved.GetMessage());
    }
  }
  ProjectLoader::Close(outcome.project);
  Trace::GetInstance()->SetLogger(nullptr);
  FileSystem::Install(nullptr);
  return status;
}
