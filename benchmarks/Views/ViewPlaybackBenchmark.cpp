// The same question as PlaybackBenchmark, asked inside one process with a precise clock: the
// application window on a window implementation that only counts the cells it is asked to
// draw, the demo project opened through it and its song played by pulling ticks from the
// offline output, as mofu-render does. Each tick the player's notice reaches the window at
// once (no event loop here) and the window presents the changed cells. Timed: ten seconds of
// playback with the song view shown and with the phrase view of a playing channel, and the
// same ticks rendered without any window (the render's own cost). Counters, per second of
// playback: "ui_ms_per_s" (ticks with the window minus ticks without), "render_ms_per_s",
// "ui_share_of_render" (must stay under 1), and "cells_per_s", the cells presented.
// Main thread only.
#include "Audio/Audio.h"
#include "Audio/AudioSettings.h"
#include "Audio/PulledAudioOut.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/ProjectLoader.h"
#include "Model/Song/Song.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "Player/Player.h"
#include "System/FileSystem/Path.h"
#include "UI/I_GUIWindowImp.h"
#include "UI/View.h"
#include "Views/AppWindow.h"
#include "Views/ViewContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kTicks = 500; // 10 s at the demo's 125 BPM (882 frames a tick)
constexpr double kSeconds = kTicks * 882.0 / 44100.0;

class CountingImp : public I_GUIWindowImp {
public:
  void FillBackground(RGBColor) override {}
  void SelectColor(RGBColor) override {}
  void EraseRect(ScreenRect) override {}
  void PutString(const char*, ScreenPoint, const TextStyle&) override {}
  void PutChar(char, ScreenPoint, const TextStyle&) override { cells++; }
  ScreenRect GetScreenRect() override { return ScreenRect{0, 0, 320, 240}; }
  void RequestRepaint() override { repaints++; }
  void LockSurface() override {}
  void UnlockSurface() override {}
  void Present() override {}
  void PostEvent(const WindowEvent&) override {}
  void FillRect(ScreenRect) override {}

  long cells = 0;
  long repaints = 0;
};

void InstallOutput(PulledAudioOut*& out) {
  if (FileSystem::GetInstance() == nullptr) {
    FileSystem::Install(new UnixFileSystem());
  }
  PersistencyService::GetInstance();
  static Audio audio{AudioSettings{}};
  static PulledAudioOut* pulled = nullptr;
  if (pulled == nullptr) {
    pulled = new PulledAudioOut();
    audio.Insert(pulled);
    Audio::Install(&audio);
  }
  out = pulled;
}

using Clock = std::chrono::steady_clock;

// Seconds to render the ticks of the playing song without a window.
double RenderOnly(PulledAudioOut& out) {
  ProjectLoader::Outcome loaded = ProjectLoader::Load(Path(MOFU_DEMO));
  Player* player = Player::GetInstance();
  player->Init(loaded.project.get());
  player->Start(Player::PM_SONG, Player::StartPoint{});
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kTicks; i++) {
    out.RenderTick();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  player->Stop();
  player->Close();
  ProjectLoader::Close(loaded.project);
  return seconds;
}

// Seconds to render the same ticks with the window drawing and presenting them, the view
// chosen by the type (the phrase view shows channel 2's phrase, which plays from the start).
double WithWindow(PulledAudioOut& out, ViewType type, long& cells) {
  auto* imp = new CountingImp();
  AppWindow window(imp);
  window.LoadProject(Path(MOFU_DEMO));
  ViewContext* context = window.GetViewContext();
  if (type == VIEW_PHRASE) {
    context->songCursorChannel = 2;
    context->currentChain = context->song->GetCell(0, 2);
    context->currentPhrase = context->song->chain->GetPhrase(context->currentChain, 0);
  }
  int32_t view = type;
  ViewMessage message{VM_SWITCH_VIEW, &view};
  window.Update(*window.GetCurrentView(), &message);
  window.Paint();
  Player::GetInstance()->OnSongStartButton(0, 0, 0, false, false);
  window.Paint();
  const long before = imp->cells;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kTicks; i++) {
    out.RenderTick();
    window.Paint();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  cells = imp->cells - before;
  window.CloseProject(false);
  return seconds;
}

void Playback(benchmark::State& state, ViewType type) {
  PulledAudioOut* out = nullptr;
  InstallOutput(out);
  for (auto _ : state) {
    const double render = RenderOnly(*out);
    long cells = 0;
    const double total = WithWindow(*out, type, cells);
    state.counters["render_ms_per_s"] = render * 1000.0 / kSeconds;
    state.counters["ui_ms_per_s"] = (total - render) * 1000.0 / kSeconds;
    state.counters["ui_share_of_render"] = (total - render) / render;
    state.counters["cells_per_s"] = static_cast<double>(cells) / kSeconds;
  }
}

void BM_ViewsWhilePlayingSongView(benchmark::State& state) {
  Playback(state, VIEW_SONG);
}

void BM_ViewsWhilePlayingPhraseView(benchmark::State& state) {
  Playback(state, VIEW_PHRASE);
}

} // namespace

BENCHMARK(BM_ViewsWhilePlayingSongView)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewsWhilePlayingPhraseView)->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
