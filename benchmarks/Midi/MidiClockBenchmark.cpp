// The MIDI clock's jitter at 120 BPM: a song of MIDI instruments played by the real player
// on the console's audio (SDL's disk driver at the pace of a sound card, into /dev/null), its
// clock sent through the serial output to a pseudo-terminal, or through the JACK output to a
// probe client of a JACK server started here with its dummy backend. The pulses are 60 /
// (120 × 24) s = 20.833 ms apart; the serial case reads each with its time on the other end
// and reports the mean and the 99th percentile of how far the intervals stray from that, in
// microseconds; the JACK case reports the intervals in frames, whose only deviation should be
// the rounding of the tick's 918.75 frames to whole frames. VELMORA_MIDI_BENCH_SECONDS sets
// the length of a run (default 60). Main thread, a reader thread for the terminal.
#include "Audio/Audio.h"
#include "Midi/MidiService.h"
#include "Model/Persistency/PersistencyService.h"
#include "Platform/DINGOOAudio.h"
#include "Platform/Midi/DINGOOSerialMidiDevice.h"
#include "Platform/SDLProcessFactory.h"
#include "Player/Player.h"
#include "Player/SampleEngine.h"
#include "ProjectFixtures.h"
#include "PseudoTerminal.h"
#include "System/Config.h"
#include "System/Console/Trace.h"

#if defined(VELMORA_BENCH_JACK)
#include "JackServer.h"
#include "Platform/Midi/JACKMidiClient.h"
#include "Platform/Midi/JACKMidiOutDevice.h"
#endif

#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kTempo = 120;
constexpr double kPulseSeconds = 60.0 / (kTempo * 24.0);

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double RunSeconds() {
  const char* text = std::getenv("VELMORA_MIDI_BENCH_SECONDS");
  const double seconds = text != nullptr ? std::atof(text) : 60.0;
  return seconds > 1.0 ? seconds : 60.0;
}

void SetKey(const std::string& key, const std::string& value) {
  std::string program = "bench";
  std::string argument = key + "=" + value;
  char* argv[] = {&program[0], &argument[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}

struct Silent : Trace::Logger {
  void AddLine(const char*) override {}
};

// A looping phrase of a MIDI instrument: a note every step, a controller every fourth.
bool WriteSong(const std::string& folder) {
  if (!fixtures::WriteProjectFolder(folder, {})) {
    return false;
  }
  std::unique_ptr<Project> project = fixtures::OpenProject(folder);
  if (project == nullptr) {
    return false;
  }
  fixtures::SongWriter song(*project);
  song.ProjectParam("tempo", kTempo);
  song.Param(0x80, "note length", 3);
  song.Cell(0, 0, 0).ChainRow(0, 0, 0);
  for (int step = 0; step < 16; step++) {
    song.Step(0, step, 48 + step, 0x80);
    if (step % 4 == 0) {
      song.Command(0, step, 0, "MDCC", static_cast<uint16_t>(0x0100 | step));
    }
  }
  const Result saved = PersistencyService::GetInstance()->Save();
  fixtures::CloseProject(project);
  return !saved.Failed();
}

// Plays the song for the run's length with the given MIDI output chosen; `during` runs on the
// main thread while it plays.
bool PlaySong(MidiOutDevice* device, const std::function<void()>& during) {
  static Silent silent;
  Trace::GetInstance()->SetLogger(&silent);
  fixtures::TempFolder folder("velmora-midi-bench");
  if (!WriteSong(folder.Path())) {
    return false;
  }
  SetKey("RENDER", "");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  unsetenv("SDL_DISKAUDIODELAY");
  SDLProcessFactory threads;
  SysProcessFactory* previousThreads = SysProcessFactory::GetInstance();
  SysProcessFactory::Install(&threads);
  DINGOOAudio audio(AudioSettings{"", "", 1024, 8});
  audio.Init();
  Audio* previousAudio = Audio::GetInstance();
  Audio::Install(&audio);
  MidiService midi;
  midi.Insert(device);
  MidiService* previousMidi = MidiService::GetInstance();
  MidiService::Install(&midi);
  SampleEngine::Install().ResetAll();
  std::unique_ptr<Project> project = fixtures::OpenProject(folder.Path());
  bool played = false;
  if (project != nullptr) {
    midi.SetDeviceName(device->GetName().c_str());
    Player* player = Player::GetInstance();
    if (player->Init(project.get())) {
      player->SetSequencerMode(Player::SM_SONG);
      player->OnSongStartButton(0, 0, 7, false, false);
      played = midi.HasOutput();
      during();
      player->Stop();
      player->Close();
    }
    fixtures::CloseProject(project);
  }
  MidiService::Install(previousMidi);
  Audio::Install(previousAudio);
  SysProcessFactory::Install(previousThreads);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return played;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(std::ceil(fraction * values.size())) - 1;
  return values[std::min(index, values.size() - 1)];
}

void BM_ClockJitterOnThePseudoTerminal(benchmark::State& state) {
  for (auto _ : state) {
    serialtest::PseudoTerminal terminal;
    if (!terminal.IsOpen()) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    SetKey("MIDISERIALPORT", terminal.Path());
    std::vector<double> pulses;
    const double seconds = RunSeconds();
    const bool played = PlaySong(new DINGOOSerialMidiDevice(), [&] {
      // The other end: every clock byte with the time it was read.
      const double until = SteadySeconds() + seconds;
      const int fd = terminal.Controller();
      while (SteadySeconds() < until) {
        struct pollfd wait = {fd, POLLIN, 0};
        if (poll(&wait, 1, 50) <= 0) {
          continue;
        }
        const double now = SteadySeconds();
        uint8_t buffer[256];
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        for (ssize_t i = 0; i < got; i++) {
          if (buffer[i] == 0xF8) {
            pulses.push_back(now);
          }
        }
      }
    });
    if (!played || pulses.size() < 100) {
      state.SkipWithError("the serial output did not play");
      return;
    }
    std::vector<double> deviations;
    double sum = 0.0;
    // The first second settles the device clock.
    const size_t first = static_cast<size_t>(1.0 / kPulseSeconds);
    for (size_t i = first + 1; i < pulses.size(); i++) {
      const double deviation = std::fabs(pulses[i] - pulses[i - 1] - kPulseSeconds) * 1e6;
      deviations.push_back(deviation);
      sum += deviation;
    }
    state.counters["pulses"] = static_cast<double>(deviations.size());
    state.counters["mean_us"] = sum / deviations.size();
    state.counters["p99_us"] = Percentile(deviations, 0.99);
    state.counters["max_us"] = Percentile(deviations, 1.0);
  }
}
BENCHMARK(BM_ClockJitterOnThePseudoTerminal)->Iterations(1)->Unit(benchmark::kSecond);

#if defined(VELMORA_BENCH_JACK)
void BM_ClockJitterOnJack(benchmark::State& state) {
  for (auto _ : state) {
    jacktest::JackServer server;
    if (!server.IsRunning()) {
      state.SkipWithError(server.Why().c_str());
      return;
    }
    jacktest::JackProbe probe;
    JACKMidiClient client;
    auto* device = new JACKMidiOutDevice(client);
    int xruns = 0;
    long anchors = 0;
    std::vector<jacktest::ProbeEvent> measured;
    const double seconds = RunSeconds();
    const bool played = PlaySong(device, [&] {
      probe.Listen(JACKMidiOutDevice::kName);
      xruns = probe.GetXruns();
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      xruns = probe.GetXruns() - xruns;
      anchors = device->GetAnchorCount();
      measured = probe.Received();
    });
    // What arrived while the song played: the stop sends what is still queued at once.
    std::vector<uint32_t> pulses;
    for (const jacktest::ProbeEvent& event : measured) {
      if (event.size == 1 && event.bytes[0] == 0xF8) {
        pulses.push_back(event.frame);
      }
    }
    if (!played || pulses.size() < 100) {
      state.SkipWithError("the JACK output did not play");
      return;
    }
    const double tickFrames = 44100.0 * kPulseSeconds;
    std::vector<double> deviations;
    double sum = 0.0;
    long beyondRounding = 0;
    for (size_t i = 1; i < pulses.size(); i++) {
      const uint32_t interval = pulses[i] - pulses[i - 1];
      const double deviation = std::fabs(interval - tickFrames);
      deviations.push_back(deviation);
      sum += deviation;
      if (interval != static_cast<uint32_t>(tickFrames) &&
          interval != static_cast<uint32_t>(tickFrames) + 1) {
        beyondRounding++;
      }
    }
    state.counters["pulses"] = static_cast<double>(deviations.size());
    state.counters["mean_frames"] = sum / deviations.size();
    state.counters["p99_frames"] = Percentile(deviations, 0.99);
    state.counters["max_frames"] = Percentile(deviations, 1.0);
    state.counters["beyond_rounding"] = static_cast<double>(beyondRounding);
    state.counters["anchors"] = static_cast<double>(anchors);
    state.counters["xruns"] = static_cast<double>(xruns);
  }
}
BENCHMARK(BM_ClockJitterOnJack)->Iterations(1)->Unit(benchmark::kSecond);
#endif

} // namespace
