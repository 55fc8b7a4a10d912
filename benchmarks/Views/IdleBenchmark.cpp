// What the program costs while nobody touches it: mofu started on the project selection and
// left alone, its processor time read from /proc over 10 s. Once with SDL's dummy video
// driver, once in a real X11 window on an Xvfb server of its own. The figure is the share of
// one core ("core_percent"); it must stay under 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kSettleMilliseconds = 1500;
constexpr int kMeasureSeconds = 10;

// User plus system time of the process and its threads, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command name, which is in parentheses and may hold blanks.
  size_t close = text.rfind(')');
  if (close == std::string::npos) {
    return -1;
  }
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  // State is field 3; utime and stime are fields 14 and 15.
  for (int index = 3; index <= 15 && fields >> field; index++) {
    if (index == 14) {
      utime = std::atol(field.c_str());
    } else if (index == 15) {
      stime = std::atol(field.c_str());
    }
  }
  return utime + stime;
}

pid_t Spawn(const std::string& folder, const std::string& environment,
            const std::string& command) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) {
      _exit(127);
    }
    std::string line = "exec env " + environment + " " + command + " >/dev/null 2>&1";
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) {
    return;
  }
  kill(pid, SIGTERM);
  int status;
  for (int i = 0; i < 50; i++) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

// An Xvfb server on a display number it picks; "" when none starts.
std::string StartDisplay(pid_t& server) {
  int fds[2];
  if (pipe(fds) != 0) {
    return "";
  }
  server = fork();
  if (server == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') {
    number += c;
  }
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

void Idle(benchmark::State& state, bool x11) {
  char pattern[] = "/tmp/velmora-idle-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  for (const char* project : {"/mofu_One", "/mofu_Two", "/Drafts"}) {
    mkdir((folder + project).c_str(), 0755);
  }
  pid_t server = -1;
  std::string environment = "SDL_AUDIODRIVER=dummy ";
  if (x11) {
    const std::string display = StartDisplay(server);
    if (display.empty()) {
      state.SkipWithError("no Xvfb");
      return;
    }
    environment += "SDL_VIDEODRIVER=x11 DISPLAY=" + display;
  } else {
    environment += "SDL_VIDEODRIVER=dummy";
  }

  double percent = 0;
  for (auto _ : state) {
    const pid_t program = Spawn(folder, environment, std::string(MOFU_BINARY) + " ROOTFOLDER=.");
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMilliseconds));
    const long before = CpuTicks(program);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
    const long after = CpuTicks(program);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Stop(program);
    if (before < 0 || after < 0) {
      state.SkipWithError("the program ended early");
      break;
    }
    percent = 100.0 * (after - before) / sysconf(_SC_CLK_TCK) / seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["core_percent"] = percent;
  Stop(server);
  const int removed = std::system(("rm -rf '" + folder + "'").c_str());
  (void)removed;
}

void BM_IdleSelectionDummyDriver(benchmark::State& state) { Idle(state, false); }
void BM_IdleSelectionX11Window(benchmark::State& state) { Idle(state, true); }

BENCHMARK(BM_IdleSelectionDummyDriver)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleSelectionX11Window)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
