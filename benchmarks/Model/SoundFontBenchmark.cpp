// What a SoundFont bank costs, measured with a real General MIDI bank (the one Debian packages
// as timgm6mb-soundfont; "./run soundfont" installs it and runs this): the heap a bank loaded
// into the sample pool takes beside its sample data, and the time to load it against reading
// the file the way cat does, warm cache.
#include "ModelServices.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Samples/SoundFontManager.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "System/Console/Trace.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kBankPath[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

bool Install(benchmark::State& state) {
  benchsetup::InstallModelServices();
  struct stat info;
  if (stat(kBankPath, &info) != 0) {
    state.SkipWithError("the timgm6mb-soundfont package is not installed");
    return false;
  }
  return true;
}

int64_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// The bank into the pool and out again: heap per load beside the frames it holds.
void BM_GeneralMidiBankInThePool(benchmark::State& state) {
  if (!Install(state)) {
    return;
  }
  SamplePool* pool = SamplePool::GetInstance();
  // The first load of a process also builds the configuration and the paths.
  pool->LoadSoundFont(kBankPath);
  pool->Reset();
  int64_t heap = 0;
  int64_t samples = 0;
  for (auto _ : state) {
    const int64_t before = HeapInUse();
    if (!pool->LoadSoundFont(kBankPath)) {
      state.SkipWithError("the bank did not load");
      break;
    }
    heap = HeapInUse() - before;
    samples = SoundFontManager::GetInstance()->GetSampleDataBytes();
    pool->Reset();
  }
  state.counters["heap_bytes"] = static_cast<double>(heap);
  state.counters["sample_bytes"] = static_cast<double>(samples);
  state.counters["heap_per_sample_byte"] =
      samples > 0 ? static_cast<double>(heap) / static_cast<double>(samples) : 0.0;
  struct stat info;
  stat(kBankPath, &info);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * info.st_size);
}
BENCHMARK(BM_GeneralMidiBankInThePool)->Unit(benchmark::kMillisecond);

// The same file read as cat reads it: 128 KiB reads into one buffer.
void BM_ReadGeneralMidiBankLikeCat(benchmark::State& state) {
  if (!Install(state)) {
    return;
  }
  std::vector<char> buffer(128 * 1024);
  int64_t total = 0;
  for (auto _ : state) {
    total = 0;
    const int fd = open(kBankPath, O_RDONLY);
    ssize_t got;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
      total += got;
    }
    close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * total);
}
BENCHMARK(BM_ReadGeneralMidiBankLikeCat)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
