// One sample voice in each common configuration, rendered tick after tick (919 frames, every
// tick a table tick): mono and stereo, linear and no interpolation, filter off and on, with
// feedback, and the plain per-frame path for comparison. Reported as output frames per second.
#include "Player/Voice/SampleVoice.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

enum Config : int64_t {
  kMono = 1 << 0,
  kStereo = 1 << 1,
  kNearest = 1 << 2,
  kFilter = 1 << 3,
  kFeedback = 1 << 4,
  kPlain = 1 << 5,
};

std::vector<int16_t> Sound(int frames, int channels) {
  std::vector<int16_t> data(static_cast<size_t>(frames) * channels);
  uint32_t state = 1;
  for (size_t i = 0; i < data.size(); i++) {
    state = state * 1664525u + 1013904223u;
    data[i] = static_cast<int16_t>((static_cast<int32_t>(i % 211) - 105) * 200 +
                                   static_cast<int32_t>(state >> 24));
  }
  return data;
}

void Voice(benchmark::State& state, int64_t config) {
  const int channels = (config & kStereo) != 0 ? 2 : 1;
  const std::vector<int16_t> sound = Sound(44100, channels);
  auto channel = std::make_unique<ChannelState>();
  auto voice = std::make_unique<SampleVoice>();
  VoiceSource source;
  source.frames = sound.data();
  source.size = 44100;
  source.channels = channels;
  VoiceNoteSettings note;
  note.loopMode = kLoopLoop;
  note.loopStart = 4410;
  note.loopEnd = 44100;
  if ((config & kFilter) != 0) {
    note.filterCut = 0x80;
    note.filterRes = 0x80;
  }
  if ((config & kFeedback) != 0) {
    note.feedbackMix = 0x60;
    note.feedbackTune = 0x40;
  }
  VoiceRenderSettings render;
  render.loopMode = kLoopLoop;
  render.interpolation = (config & kNearest) != 0 ? kInterpolationNone : kInterpolationLinear;
  render.referencePath = (config & kPlain) != 0;
  voice->Start(*channel, source, note, 67, true, 44100.0f, render.framesPerTableTick);
  std::vector<int32_t> buffer(2 * 919);
  int64_t frames = 0;
  for (auto _ : state) {
    voice->Render(*channel, buffer.data(), 919, true, render);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
    frames += 919;
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(Voice, mono_linear, kMono);
BENCHMARK_CAPTURE(Voice, mono_none, kMono | kNearest);
BENCHMARK_CAPTURE(Voice, stereo_linear, kStereo);
BENCHMARK_CAPTURE(Voice, stereo_none, kStereo | kNearest);
BENCHMARK_CAPTURE(Voice, mono_linear_filter, kMono | kFilter);
BENCHMARK_CAPTURE(Voice, stereo_linear_filter, kStereo | kFilter);
BENCHMARK_CAPTURE(Voice, mono_linear_feedback, kMono | kFeedback);
BENCHMARK_CAPTURE(Voice, stereo_linear_feedback, kStereo | kFeedback);
BENCHMARK_CAPTURE(Voice, mono_linear_plain_path, kMono | kPlain);
BENCHMARK_CAPTURE(Voice, stereo_linear_filter_plain_path, kStereo | kFilter | kPlain);
