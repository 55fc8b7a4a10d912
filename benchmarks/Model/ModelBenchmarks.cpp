// What the model costs: the heap of an empty project (all 144 instruments, the song and its
// stores, the tables and grooves), and the time to load a project folder of 64 WAV files
// (20 MiB of 16-bit mono audio, and 20 MiB of 24-bit stereo audio, which is converted) against
// reading the same files the way cat does, warm cache.
#include "ModelServices.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/ProjectLoader.h"
#include "Model/Samples/SamplePool.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 64;
constexpr int kFileBytes = 20 * 1024 * 1024 / kFiles;

void Install() {
  benchsetup::InstallModelServices();
  PersistencyService::GetInstance();
}

// The two folders: 16-bit mono, and 24-bit stereo as recorders and DAWs write it.
enum Kind { PCM16_MONO = 0, PCM24_STEREO = 1 };

void WriteWav(const std::string& path, int dataBytes, Kind kind) {
  const int channels = kind == PCM24_STEREO ? 2 : 1;
  const int bits = kind == PCM24_STEREO ? 24 : 16;
  const int blockAlign = channels * bits / 8;
  dataBytes -= dataBytes % blockAlign;
  std::vector<unsigned char> bytes(44 + dataBytes);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) {
      bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
  };
  auto put16 = [&](size_t at, uint32_t v) {
    bytes[at] = static_cast<unsigned char>(v);
    bytes[at + 1] = static_cast<unsigned char>(v >> 8);
  };
  std::copy_n("RIFF", 4, bytes.begin());
  put32(4, 36 + dataBytes);
  std::copy_n("WAVEfmt ", 8, bytes.begin() + 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, channels);
  put32(24, 44100);
  put32(28, 44100 * blockAlign);
  put16(32, blockAlign);
  put16(34, bits);
  std::copy_n("data", 4, bytes.begin() + 36);
  put32(40, dataBytes);
  for (int i = 0; i < dataBytes; i++) {
    bytes[44 + i] = static_cast<unsigned char>((i * 31) ^ (i >> 9));
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Removes a folder when the run ends.
struct FolderRemover {
  std::string folder;
  ~FolderRemover() {
    std::string command = "rm -rf '" + folder + "'";
    int ignored = std::system(command.c_str());
    (void)ignored;
  }
};

// A project folder of 64 WAV files of equal size, made once per run.
std::string MakeFolder(Kind kind) {
  char pattern[] = "/tmp/velmora-bench-XXXXXX";
  std::string base = mkdtemp(pattern);
  std::string samples = base + "/samples";
  mkdir(samples.c_str(), 0700);
  for (int i = 0; i < kFiles; i++) {
    char name[64];
    std::snprintf(name, sizeof(name), "/sample%02d.wav", i);
    WriteWav(samples + name, kFileBytes - 44, kind);
  }
  return base;
}

const std::string& BigFolder(Kind kind = PCM16_MONO) {
  static FolderRemover removers[2];
  static std::string folders[2];
  if (folders[kind].empty()) {
    folders[kind] = MakeFolder(kind);
    removers[kind].folder = folders[kind];
  }
  return folders[kind];
}

std::vector<std::string> SampleFiles(Kind kind = PCM16_MONO) {
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; i++) {
    char name[64];
    std::snprintf(name, sizeof(name), "/samples/sample%02d.wav", i);
    files.push_back(BigFolder(kind) + name);
  }
  return files;
}

size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The heap an empty project costs, the first one of the process included (which also builds
// the table and groove stores and the sample pool).
void BM_EmptyProjectHeap(benchmark::State& state) {
  Install();
  char pattern[] = "/tmp/velmora-empty-XXXXXX";
  std::string folder = mkdtemp(pattern);
  size_t before = HeapInUse();
  ProjectLoader::Outcome first = ProjectLoader::Load(Path(folder));
  size_t firstHeap = HeapInUse() - before;
  ProjectLoader::Close(first.project);
  size_t perProject = 0;
  for (auto _ : state) {
    size_t start = HeapInUse();
    ProjectLoader::Outcome outcome = ProjectLoader::Load(Path(folder));
    perProject = HeapInUse() - start;
    benchmark::DoNotOptimize(outcome.project.get());
    ProjectLoader::Close(outcome.project);
  }
  state.counters["first_project_bytes"] = static_cast<double>(firstHeap);
  state.counters["project_bytes"] = static_cast<double>(perProject);
  rmdir(folder.c_str());
}
BENCHMARK(BM_EmptyProjectHeap)->Unit(benchmark::kMicrosecond);

// Reading the 64 files as cat does: 128 KiB reads into one buffer, written nowhere.
void BM_ReadSamplesLikeCat(benchmark::State& state) {
  std::vector<std::string> files = SampleFiles();
  std::vector<char> buffer(128 * 1024);
  for (auto _ : state) {
    size_t total = 0;
    for (const std::string& path : files) {
      int fd = open(path.c_str(), O_RDONLY);
      ssize_t got;
      while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
        total += static_cast<size_t>(got);
      }
      close(fd);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileBytes);
}
BENCHMARK(BM_ReadSamplesLikeCat)->Unit(benchmark::kMillisecond);

// Runs a program with its output to /dev/null; false when it fails.
bool Spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    return false;
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// cat itself, into /dev/null, as a user would time it: a process of its own.
void BM_CatSamplesToDevNull(benchmark::State& state, Kind kind) {
  std::vector<std::string> arguments = {"cat"};
  for (const std::string& file : SampleFiles(kind)) {
    arguments.push_back(file);
  }
  for (auto _ : state) {
    if (!Spawn(arguments)) {
      state.SkipWithError("cat failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileBytes);
}
BENCHMARK_CAPTURE(BM_CatSamplesToDevNull, pcm16_mono, PCM16_MONO)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CatSamplesToDevNull, pcm24_stereo, PCM24_STEREO)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same folder loaded by a process of its own through the program's loader: mofu-project
// info, whose report is small beside the samples.
void BM_MofuProjectInfo(benchmark::State& state) {
  std::vector<std::string> arguments = {MOFU_PROJECT_TOOL, "info", BigFolder()};
  for (auto _ : state) {
    if (!Spawn(arguments)) {
      state.SkipWithError("mofu-project failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileBytes);
}
BENCHMARK(BM_MofuProjectInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening and closing the project folder as the program does.
void BM_LoadProjectFolder(benchmark::State& state, Kind kind) {
  Install();
  Path folder(BigFolder(kind));
  int loaded = 0;
  for (auto _ : state) {
    ProjectLoader::Outcome outcome = ProjectLoader::Load(folder);
    loaded = SamplePool::GetInstance()->GetNameListSize();
    ProjectLoader::Close(outcome.project);
  }
  if (loaded != kFiles) {
    state.SkipWithError("not every sample loaded");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileBytes);
}
BENCHMARK_CAPTURE(BM_LoadProjectFolder, pcm16_mono, PCM16_MONO)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadProjectFolder, pcm24_stereo, PCM24_STEREO)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
