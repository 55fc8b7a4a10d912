// The pre-listen streamer's cost per block: one tick's frames read from a WAV file (in the
// page cache, as a file just chosen in the sample library is) and converted into the graph's
// format, for the tick lengths of slow and fast tempos and for 16-bit and 24-bit files.
// Reported as time per block and output frames per second.
#include "Audio/AudioFileStreamer.h"
#include "ProjectFixtures.h"
#include "System/Console/Trace.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The streamer's start and end lines are not what is measured.
struct QuietLogger : Trace::Logger {
  void AddLine(const char*) override {}
};

// A stereo file of a minute; the stream starts again when it ends.
const std::string& FilePath(int bits) {
  static fixtures::TempFolder folder("velmora-streamer-bench");
  static std::string paths[2];
  std::string& path = paths[bits == 16 ? 0 : 1];
  if (path.empty()) {
    static QuietLogger quiet;
    Trace::GetInstance()->SetLogger(&quiet);
    fixtures::InstallServices();
    path = folder.Sub("listen" + std::to_string(bits) + ".wav");
    const int frames = 44100 * 60;
    std::vector<int16_t> samples =
        fixtures::Stereo(fixtures::Saw(frames, 101), fixtures::Noise(frames, 7, false));
    std::vector<unsigned char> bytes = fixtures::WavBytes(samples, 2, 44100, 16);
    if (bits == 24) {
      // The same sound as 24-bit PCM: a low byte of 0 under each 16-bit value.
      std::vector<unsigned char> wide(bytes.begin(), bytes.begin() + 44);
      for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        wide.insert(wide.end(), {0, bytes[i], bytes[i + 1]});
      }
      const uint32_t data = static_cast<uint32_t>(wide.size() - 44);
      const uint32_t riff = data + 36;
      for (int k = 0; k < 4; k++) {
        wide[4 + k] = static_cast<unsigned char>(riff >> (8 * k));
        wide[40 + k] = static_cast<unsigned char>(data >> (8 * k));
      }
      wide[34] = 24;                   // bits per sample
      wide[32] = 6;                    // block align
      const uint32_t rate = 44100 * 6; // byte rate
      for (int k = 0; k < 4; k++) {
        wide[28 + k] = static_cast<unsigned char>(rate >> (8 * k));
      }
      bytes = std::move(wide);
    }
    fixtures::WriteFile(path, bytes);
  }
  return path;
}

void BM_StreamerBlock(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const int bits = static_cast<int>(state.range(1));
  const std::string& path = FilePath(bits);
  AudioFileStreamer streamer;
  std::vector<int32_t> buffer(static_cast<size_t>(frames) * 2);
  if (!streamer.StartStreaming(path.c_str())) {
    state.SkipWithError("the file does not stream");
    return;
  }
  for (auto _ : state) {
    if (!streamer.Render(buffer.data(), frames)) {
      state.PauseTiming();
      streamer.StartStreaming(path.c_str());
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetLabel(std::to_string(bits) + "-bit stereo");
}

} // namespace

// 441 frames: a tick at 150 BPM; 1102 at 60 BPM; 5000 a tick longer than a read block.
BENCHMARK(BM_StreamerBlock)->ArgsProduct({{441, 1102, 5000}, {16, 24}});
