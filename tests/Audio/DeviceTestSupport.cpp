// Helpers for the device tests; see the header.
#include "DeviceTestSupport.h"

#include "Platform/SDLAudioDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace devicetest {

DiskAudio::DiskAudio(int delayMilliseconds) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/velmora-disk-XXXXXX";
  // mkstemp replaces the X characters in place, so it needs a writable, terminated copy of the
  // pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd >= 0) {
    close(fd);
  }
  path_ = name.data();
  // SDL takes these settings from the environment, so this object must exist before the audio
  // device is opened.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
  if (delayMilliseconds >= 0) {
    setenv("SDL_DISKAUDIODELAY", std::to_string(delayMilliseconds).c_str(), 1);
  } else {
    unsetenv("SDL_DISKAUDIODELAY");
  }
}

DiskAudio::~DiskAudio() {
  std::remove(path_.c_str());
  unsetenv("SDL_DISKAUDIODELAY");
  unsetenv("SDL_DISKAUDIOFILE");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

std::string DiskAudio::Received() const {
  std::ifstream in(path_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WaitUntil(const std::function<bool()>& condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(seconds));
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // Checks once more, since the condition may have come true between the last test and reading
      // the clock.
      return condition();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The thread starts during construction and uses the mutex, condition variable and flag at once,
// which works because thread_ is declared after them.
Watchdog::Watchdog(std::string what, int seconds)
    : thread_([this, what, seconds] {
        std::unique_lock<std::mutex> hold(mutex_);
        if (!done_.wait_for(hold, std::chrono::seconds(seconds), [this] { return finished_; })) {
          std::fprintf(stderr, "\n*** %s did not finish within %d s: deadlock\n", what.c_str(),
                       seconds);
          std::fflush(stderr);
          // Ends the process without running destructors or exit handlers, which could block on
          // the stuck threads; the message is therefore flushed first.
          std::_Exit(EXIT_FAILURE);
        }
      }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Set under the lock so the change cannot fall between the watcher's check and its sleep,
    // which would lose the wake-up and make join wait out the full time.
    finished_ = true;
  }
  done_.notify_all();
  thread_.join();
}

std::vector<UnderrunRun> UnderrunRuns(const SDLAudioDriver& driver) {
  const int runs = driver.GetUnderrunRunCount();
  // A non-fatal check, so the function can still return the runs that were kept.
  EXPECT_LE(runs, SDLAudioDriver::kUnderrunRecords) << "more underrun runs than recorded";
  std::vector<UnderrunRun> result;
  int blocks = 0;
  for (int i = 0; i < runs && i < SDLAudioDriver::kUnderrunRecords; i++) {
    result.push_back(UnderrunRun{driver.GetUnderrunEntry(i), driver.GetUnderrunBlocks(i)});
    blocks += driver.GetUnderrunBlocks(i);
  }
  // The totals can be compared only when every run has a record; otherwise the sum would leave out
  // the blocks of the unrecorded runs.
  if (runs <= SDLAudioDriver::kUnderrunRecords) {
    EXPECT_EQ(blocks, driver.GetUnderrunCount()) << "the runs hold every underrun";
  }
  return result;
}

} // namespace devicetest
