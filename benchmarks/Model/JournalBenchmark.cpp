// What the undo journal costs each key event, under the mixing lock: the picture of the
// project taken before and after the event (Begin and End) for an edit of one cell, and an
// undo with its redo; and the picture alone. An empty project with every instrument, the
// largest picture there is (its size does not depend on the song).
#include "ModelServices.h"
#include "Model/Journal/ModelImage.h"
#include "Model/Journal/ProjectJournal.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/Project.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "System/Console/Trace.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<Project> MakeProject() {
  benchsetup::InstallModelServices();
  PersistencyService::GetInstance();
  return std::make_unique<Project>();
}

void BM_Picture(benchmark::State& state) {
  std::unique_ptr<Project> project = MakeProject();
  std::vector<unsigned char> image(ModelImage::Size());
  for (auto _ : state) {
    ModelImage::Capture(*project, image.data());
    benchmark::DoNotOptimize(image.data());
  }
  state.counters["bytes"] = static_cast<double>(ModelImage::Size());
}
BENCHMARK(BM_Picture)->Unit(benchmark::kMicrosecond);

void BM_KeyEventWithAnEdit(benchmark::State& state) {
  std::unique_ptr<Project> project = MakeProject();
  ProjectJournal journal(*project);
  JournalCursor cursor;
  unsigned char value = 0;
  for (auto _ : state) {
    journal.Begin(cursor);
    project->GetSong()->data[17] = value++ & 0x7F;
    journal.End(false);
  }
  state.counters["stepBytes"] = static_cast<double>(journal.GetStepBytes());
  state.counters["steps"] = static_cast<double>(journal.GetStepCount());
}
BENCHMARK(BM_KeyEventWithAnEdit)->Unit(benchmark::kMicrosecond);

void BM_UndoAndRedo(benchmark::State& state) {
  std::unique_ptr<Project> project = MakeProject();
  ProjectJournal journal(*project);
  JournalCursor cursor;
  journal.Begin(cursor);
  project->GetSong()->data[17] = 1;
  journal.End(false);
  for (auto _ : state) {
    journal.Undo(cursor);
    journal.Redo(cursor);
  }
}
BENCHMARK(BM_UndoAndRedo)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
