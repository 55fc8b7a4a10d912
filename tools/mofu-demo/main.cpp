// mofu-demo FOLDER: writes the demo song (samples and save file) into FOLDER.
#include "DemoSong.h"
#include "Model/Persistency/PersistencyService.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <cstdio>
#include <sys/stat.h>

namespace {
struct Quiet : Trace::Logger {
  void AddLine(const char* line) override {
    // Only lines whose second character is '*' reach stderr. A line must hold at least one
    // character, or line[1] reads past its end.
    if (line[1] == '*') {
      std::fprintf(stderr, "%s\n", line);
    }
  }
};
} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mofu-demo FOLDER\n");
    return 2;
  }
  static Quiet quiet;
  Trace::GetInstance()->SetLogger(&quiet);
  FileSystem::Install(new UnixFileSystem());
  PersistencyService::GetInstance();
  // Comes before Make, which needs an existing folder. The result is ignored, so a folder that is
  // already there is accepted.
  mkdir(argv[1], 0755);
  Result result = DemoSong::Make(argv[1]);
  if (result.Failed()) {
    std::fprintf(stderr, "mofu-demo: %s\n", result.GetDescription().c_str());
    return 1;
  }
  return 0;
}
