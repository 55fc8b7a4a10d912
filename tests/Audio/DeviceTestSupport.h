// Helpers for the tests that drive the real sound device through SDL's "disk" audio driver:
// the file the driver writes, bounded waits for the device's threads, a watchdog that ends a
// deadlocked test with a message instead of letting it hang, and the underrun runs the
// driver recorded. Main thread of the tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SDLAudioDriver;

namespace devicetest {

// Points SDL's disk audio driver at a fresh temporary file for the life of the object, with
// the given pause per device block (milliseconds; negative keeps the driver's own pace, one
// block's duration). Restores the dummy driver afterwards and removes the file.
class DiskAudio {
public:
  explicit DiskAudio(int delayMilliseconds = -1);
  ~DiskAudio();
  DiskAudio(const DiskAudio&) = delete;
  DiskAudio& operator=(const DiskAudio&) = delete;

  const std::string& Path() const { return path_; }
  // Everything the device received so far (complete once the device is closed).
  std::string Received() const;

private:
  std::string path_;
};

// Polls the condition every millisecond until it holds or the time is up; true when it held.
// The render and device threads make progress on their own, so only a wait bounded in time
// can tell a slow machine from a stuck one.
bool WaitUntil(const std::function<bool()>& condition, double seconds);

// While it lives, a second thread watches the clock: if the scope has not ended after the
// given time, the process writes what did not finish and exits with a failure. A deadlock in
// the code under test then fails the test instead of hanging the suite.
class Watchdog {
public:
  Watchdog(std::string what, int seconds);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

// A run of underruns: `blocks` device blocks of silence played after the device had taken
// `entry` ring entries.
struct UnderrunRun {
  long entry;
  int blocks;
};

// The runs the driver recorded since its last start; read while it is stopped. Fails the
// current test (and answers what it has) when more runs happened than the driver keeps.
std::vector<UnderrunRun> UnderrunRuns(const SDLAudioDriver& driver);

} // namespace devicetest
