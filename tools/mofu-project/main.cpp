// mofu-project: a project folder as the program loads it, for musicians and for tests.
//   mofu-project info FOLDER [KEY=VALUE...]        what the folder holds, as JSON on stdout
//   mofu-project resave FOLDER OUT [KEY=VALUE...]  the folder's save file, saved again to OUT
// KEY=VALUE arguments are configuration keys, as on the program's command line. The folder
// is never written to. Log lines are kept out of the output; --log sends them to stderr.
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/ProjectLoader.h"
#include "Platform/UnixFileSystem.h"
#include "ProjectReport.h"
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

int Usage() {
  std::fprintf(stderr, "usage: mofu-project info FOLDER [KEY=VALUE...]\n"
                       "       mofu-project resave FOLDER OUT [KEY=VALUE...]\n"
                       "       (--log before the command writes the log to stderr)\n");
  return 2;
}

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
  std::vector<char*> args(argv, argv + argc);
  bool log = false;
  if (args.size() > 1 && std::strcmp(args[1], "--log") == 0) {
    log = true;
    args.erase(args.begin() + 1);
  }
  if (args.size() < 3) {
    return Usage();
  }
  std::string command = args[1];
  size_t positional = command == "info" ? 3 : command == "resave" ? 4 : 0;
  if (positional == 0 || args.size() < positional) {
    return Usage();
  }

  QuietLogger logger(log);
  Trace::GetInstance()->SetLogger(&logger);
  UnixFileSystem fileSystem;
  FileSystem::Install(&fileSystem);
  // The configuration comes from the command line only: no program folder to read it from.
  Config::GetInstance()->ProcessArguments(static_cast<int>(args.size() - positional + 1),
                                          args.data() + positional - 1);
  PersistencyService::GetInstance();

  std::string folder = RealPath(args[2]);
  std::string out;
  if (command == "resave") {
    out = args[3];
    if (RealPath(FolderOf(out)) == folder) {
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
