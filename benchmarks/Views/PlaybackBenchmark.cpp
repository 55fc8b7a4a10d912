// What the user interface costs while a song plays, beside what the sound costs: mofu opened on
// the demo song (OPENPROJECT) under SDL's dummy drivers, once with the song view shown and once
// with the phrase view of a playing channel, the processor time of each of its threads read
// from /proc over 20 s, with the song playing (PLAY) and, for the same view, stopped. The main
// thread is the user interface; stopped it only runs the event loop (which with the dummy
// video driver wakes every 10 ms to pump the input devices), so what playback adds to it is
// the interface's cost of playback: play markers, note display, status column and the screen's
// changed cells. The render thread ("velmora") computes the ticks, the sequencer and the mix;
// SDL's audio thread copies them to the device. Counters, in milliseconds of processor time
// per second (/proc counts in 10 ms steps, so a figure is good to about 0.5 ms/s):
// "ui_ms_per_s" (main thread playing minus stopped), "loop_ms_per_s" (main thread stopped),
// "render_ms_per_s" and "device_ms_per_s" (playing), and "ui_share_of_render", the
// interface's time over the render's, which must stay under 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kSettleMilliseconds = 1500;
constexpr int kMeasureSeconds = 20;

struct ThreadTimes {
  long main = 0; // clock ticks (user + system)
  long render = 0;
  long device = 0;
};

// The user plus system time of one thread and its name, from /proc.
bool ReadThread(pid_t pid, const std::string& tid, std::string& name, long& ticks) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/task/" + tid;
  std::ifstream comm(folder + "/comm");
  if (!std::getline(comm, name)) {
    return false;
  }
  std::ifstream in(folder + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) {
    return false;
  }
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int index = 3; index <= 15 && fields >> field; index++) {
    if (index == 14) {
      utime = std::atol(field.c_str());
    } else if (index == 15) {
      stime = std::atol(field.c_str());
    }
  }
  ticks = utime + stime;
  return true;
}

ThreadTimes Read(pid_t pid) {
  ThreadTimes times;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = opendir(tasks.c_str());
  if (folder == nullptr) {
    return times;
  }
  while (dirent* entry = readdir(folder)) {
    const std::string tid = entry->d_name;
    std::string name;
    long ticks = 0;
    if (tid[0] == '.' || !ReadThread(pid, tid, name, ticks)) {
      continue;
    }
    if (tid == std::to_string(pid)) {
      times.main += ticks;
    } else if (name == "velmora") {
      times.render += ticks;
    } else if (name.compare(0, 8, "SDLAudio") == 0) {
      times.device += ticks;
    }
  }
  closedir(folder);
  return times;
}

// Opens the demo, playing or not, runs the keys of the script (none: the song view) and reads
// the threads' times over the measured seconds.
ThreadTimes Measure(const std::string& folder, bool play) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) {
      _exit(127);
    }
    const std::string line = std::string("exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") +
                             MOFU_BINARY + " SCRIPT=view.script OPENPROJECT=" + MOFU_DEMO +
                             (play ? " PLAY=YES" : "") + " >/dev/null 2>&1";
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMilliseconds));
  const ThreadTimes before = Read(pid);
  std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
  const ThreadTimes after = Read(pid);
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
  return ThreadTimes{after.main - before.main, after.render - before.render,
                     after.device - before.device};
}

void Playback(benchmark::State& state, const char* keys) {
  char pattern[] = "/tmp/velmora-playback-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = made;
  const int quitAt = kSettleMilliseconds + kMeasureSeconds * 1000 + 2000;
  std::ofstream(folder + "/view.script") << keys << "+" << quitAt << " quit\n";
  const double perSecond = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)) / kMeasureSeconds;
  for (auto _ : state) {
    const ThreadTimes stopped = Measure(folder, false);
    const ThreadTimes playing = Measure(folder, true);
    const double ui = static_cast<double>(playing.main - stopped.main) * perSecond;
    const double render = static_cast<double>(playing.render) * perSecond;
    state.counters["ui_ms_per_s"] = ui;
    state.counters["loop_ms_per_s"] = static_cast<double>(stopped.main) * perSecond;
    state.counters["render_ms_per_s"] = render;
    state.counters["device_ms_per_s"] = static_cast<double>(playing.device) * perSecond;
    state.counters["ui_share_of_render"] = render > 0 ? ui / render : 0;
  }
  const std::string remove = "rm -rf '" + folder + "'";
  const int removed = std::system(remove.c_str());
  (void)removed;
}

// The song view, shown when the project opens.
void BM_DemoPlaybackSongView(benchmark::State& state) {
  Playback(state, "");
}

// Channel 2's chain and then its phrase, which plays from the start.
void BM_DemoPlaybackPhraseView(benchmark::State& state) {
  Playback(state, "100 press RIGHT\n+20 release RIGHT\n+20 press RIGHT\n+20 release RIGHT\n"
                  "+20 press RSHOULDER\n+20 press RIGHT\n+20 release RIGHT\n+20 press RIGHT\n"
                  "+20 release RIGHT\n+20 release RSHOULDER\n");
}

} // namespace

BENCHMARK(BM_DemoPlaybackSongView)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_DemoPlaybackPhraseView)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
