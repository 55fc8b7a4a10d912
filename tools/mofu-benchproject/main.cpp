// mofu-benchproject FOLDER [--filter | --worst]: writes the benchmark project (eight looped,
// linearly interpolated mono samples with notes on every step) into FOLDER, for measuring
// renders. --filter gives every instrument "filter cut" and "filter res" 0x80; --worst writes
// the costliest case instead: stereo samples with filter, feedback, drive, crush, downsampling
// and a table of slides on every channel.
#include "BenchmarkProject.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const char* const usage = "usage: mofu-benchproject FOLDER [--filter | --worst]\n";
  const char* folder = nullptr;
  fixtures::BenchmarkOptions options;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--filter") == 0) {
      options.filter = true;
    } else if (std::strcmp(argv[i], "--worst") == 0) {
      options.worst = true;
    } else if (argv[i][0] != '-' && folder == nullptr) {
      folder = argv[i];
    } else {
      // An unknown option or a second folder: nothing is written.
      folder = nullptr;
      break;
    }
  }
  if (folder == nullptr) {
    std::fputs(usage, stderr);
    return 2;
  }
  if (!fixtures::WriteBenchmarkProject(folder, options)) {
    std::fprintf(stderr, "mofu-benchproject: cannot write %s\n", folder);
    return 1;
  }
  return 0;
}
