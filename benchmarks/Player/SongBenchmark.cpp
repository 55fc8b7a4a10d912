// The benchmark project (eight looped mono samples, linear interpolation, notes on every
// step), with and without the filter, computed tick by tick through the player, the mixing
// graph and the pulled output, as the headless renderer does. Reported as output frames per
// second; the real-time multiple is that divided by 44100.
#include "Audio/Audio.h"
#include "Audio/PulledAudioOut.h"
#include "BenchmarkProject.h"
#include "Player/Player.h"
#include "Player/SampleEngine.h"
#include "System/Config.h"

#include <benchmark/benchmark.h>

namespace {

void BenchmarkSong(benchmark::State& state) {
  char program[] = "benchmark";
  char render[] = "RENDER=NONE";
  char* arguments[] = {program, render};
  Config::GetInstance()->ProcessArguments(2, arguments);
  fixtures::TempFolder folder("velmora-bench");
  fixtures::BenchmarkOptions options;
  options.filter = state.range(0) != 0;
  if (!fixtures::WriteProjectFolder(folder.Path(), fixtures::BenchmarkSamples())) {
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
  for (auto _ : state) {
    frames += out->RenderTick();
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  player->Stop();
  player->Close();
  fixtures::CloseProject(project);
  Audio::Install(nullptr);
}

} // namespace

BENCHMARK(BenchmarkSong)->ArgName("filter")->Arg(0)->Arg(1);
