// The benchmark project (eight looped mono samples, linear interpolation, notes on every
// step), with and without the filter, and the worst case (stereo samples with filter,
// feedback, drive, crush, downsampling and a table on every channel), computed tick by tick
// through the player, the mixing graph and the pulled output, as the headless renderer does.
// Reported as output frames per second (the real-time multiple is that divided by 44100) and
// as the processor time of the costliest tick relative to the tick's length in real time.
#include "Audio/Audio.h"
#include "Audio/PulledAudioOut.h"
#include "BenchmarkProject.h"
#include "Player/Player.h"
#include "Player/SampleEngine.h"
#include "System/Config.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace {

// The processor time of this thread, in seconds: a tick's cost without the time other
// programs took the processor away.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BenchmarkSong(benchmark::State& state) {
  char program[] = "benchmark";
  char render[] = "RENDER=NONE";
  char* arguments[] = {program, render};
  Config::GetInstance()->ProcessArguments(2, arguments);
  fixtures::TempFolder folder("velmora-bench");
  fixtures::BenchmarkOptions options;
  options.filter = state.range(0) == 1;
  options.worst = state.range(0) == 2;
  if (!fixtures::WriteProjectFolder(folder.Path(), fixtures::BenchmarkSamples(options.worst))) {
    state.SkipWithError("cannot write the project folder");
    return;
  }
  std::unique_ptr<Project> project = fixtures::OpenProject(folder.Path());
  if (project == nullptr) {
    state.SkipWithError("cannot open the project");
    return;
  }
  fixtures::BuildBenchmarkSong(*project, options);
  Audio audio{AudioSettings{}};
  auto* out = new PulledAudioOut();
  audio.Insert(out);
  Audio::Install(&audio);
  SampleEngine::Install().ResetAll();
  Player* player = Player::GetInstance();
  if (!player->Init(project.get())) {
    state.SkipWithError("cannot open the mixing graph");
    return;
  }
  player->Start(Player::PM_SONG, Player::StartPoint{});
  int64_t frames = 0;
  double costliest = 0; // render time over real-time length, of the costliest tick
  for (auto _ : state) {
    const double begin = ThreadSeconds();
    const int tickFrames = out->RenderTick();
    const double spent = ThreadSeconds() - begin;
    frames += tickFrames;
    if (tickFrames > 0) {
      costliest = std::max(costliest, spent * 44100.0 / tickFrames);
    }
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["costliest tick/real time"] = costliest;
  player->Stop();
  player->Close();
  fixtures::CloseProject(project);
  Audio::Install(nullptr);
}

} // namespace

// 0: the benchmark project, 1: with the filter, 2: the worst case.
BENCHMARK(BenchmarkSong)->ArgName("project")->Arg(0)->Arg(1)->Arg(2);
