// One sample voice on every render path, rendered tick after tick (919 frames, every tick a
// table tick): mono and stereo, linear and no interpolation, filter off and on, feedback off
// and on; each as the voice alone renders it (stereo, unity) and as a bus takes it ("bus":
// at the bus volume of master 100, mono where the voice can give it), and the plain per-frame
// path for comparison. Reported as output frames per second, and as instructions per frame
// where the processor's instruction counter can be read (Linux perf events; a machine
// without them, such as most virtual ones, is measured by tools/voice-instructions.sh under
// callgrind instead, from the "frames" counter).
#include "Player/Voice/SampleVoice.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

enum Config : int64_t {
  kMono = 1 << 0,
  kStereo = 1 << 1,
  kNearest = 1 << 2,
  kFilter = 1 << 3,
  kFeedback = 1 << 4,
  kPlain = 1 << 5,
  kBus = 1 << 6,
  kQuiet = 1 << 7, // the instrument volume at 0x20: a filtered mono voice takes the wide form
};

// The bus volume that master 100 gives (327 x 100).
constexpr int32_t kBusGain = 32700;
constexpr int kTickFrames = 919;

// Instructions retired by this thread in user space, while it is open; none where the
// counter cannot be opened.
class InstructionCounter {
public:
  InstructionCounter() {
#if defined(__linux__)
    perf_event_attr attributes;
    std::memset(&attributes, 0, sizeof(attributes));
    attributes.type = PERF_TYPE_HARDWARE;
    attributes.size = sizeof(attributes);
    attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
    attributes.disabled = 1;
    attributes.exclude_kernel = 1;
    attributes.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(__NR_perf_event_open, &attributes, 0, -1, -1, 0));
#endif
  }
  ~InstructionCounter() {
#if defined(__linux__)
    if (fd_ >= 0) {
      close(fd_);
    }
#endif
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;

  bool Available() const { return fd_ >= 0; }
  void Start() {
#if defined(__linux__)
    if (fd_ >= 0) {
      ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
      ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
#endif
  }
  // The instructions since Start, 0 when unavailable.
  uint64_t Stop() {
    uint64_t count = 0;
#if defined(__linux__)
    if (fd_ >= 0) {
      ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
      if (read(fd_, &count, sizeof(count)) != static_cast<ssize_t>(sizeof(count))) {
        count = 0;
      }
    }
#endif
    return count;
  }

private:
  int fd_ = -1;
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
  if ((config & kQuiet) != 0) {
    note.volume = 0x20;
  }
  if ((config & kFeedback) != 0) {
    note.feedbackMix = 0x60;
    note.feedbackTune = 0x40;
  }
  VoiceRenderSettings render;
  render.loopMode = kLoopLoop;
  render.interpolation = (config & kNearest) != 0 ? kInterpolationNone : kInterpolationLinear;
  render.referencePath = (config & kPlain) != 0;
  const bool bus = (config & kBus) != 0;
  voice->Start(*channel, source, note, 67, true, 44100.0f, render.framesPerTableTick);
  std::vector<int32_t> buffer(2 * kTickFrames);
  InstructionCounter counter;
  uint64_t instructions = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    MixForm form;
    form.gain = bus ? kBusGain : 0x8000;
    form.mono = bus;
    counter.Start();
    voice->Render(*channel, buffer.data(), kTickFrames, true, render, bus ? &form : nullptr);
    instructions += counter.Stop();
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
    frames += kTickFrames;
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["frames"] = static_cast<double>(frames);
  if (counter.Available() && frames > 0) {
    state.counters["instructions/frame"] =
        static_cast<double>(instructions) / static_cast<double>(frames);
  }
}

// Every path: mono and stereo, linear and no interpolation, filter off and on, feedback off
// and on, alone and as a bus takes it.
void RegisterPaths() {
  for (int64_t bus : {int64_t{0}, int64_t{kBus}}) {
    for (int64_t channels : {int64_t{kMono}, int64_t{kStereo}}) {
      for (int64_t nearest : {int64_t{0}, int64_t{kNearest}}) {
        for (int64_t filter : {int64_t{0}, int64_t{kFilter}}) {
          for (int64_t feedback : {int64_t{0}, int64_t{kFeedback}}) {
            const int64_t config = bus | channels | nearest | filter | feedback;
            std::string name = std::string("Voice/") + (channels == kMono ? "mono" : "stereo") +
                               (nearest != 0 ? "_none" : "_linear") +
                               (filter != 0 ? "_filter" : "") +
                               (feedback != 0 ? "_feedback" : "") + (bus != 0 ? "_bus" : "");
            benchmark::RegisterBenchmark(name.c_str(), Voice, config);
          }
        }
      }
    }
  }
  // The filtered mono voice at a level where its filter takes the wide form (the sound above
  // is loud enough to keep it in the cut form).
  benchmark::RegisterBenchmark("Voice/mono_linear_filter_quiet", Voice, kMono | kFilter | kQuiet);
  benchmark::RegisterBenchmark("Voice/mono_linear_filter_quiet_bus", Voice,
                               kMono | kFilter | kQuiet | kBus);
  benchmark::RegisterBenchmark("Voice/mono_linear_plain_path", Voice, kMono | kPlain);
  benchmark::RegisterBenchmark("Voice/stereo_linear_filter_plain_path", Voice,
                               kStereo | kFilter | kPlain);
}

const bool kRegistered = (RegisterPaths(), true);

} // namespace
