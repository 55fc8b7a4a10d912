// A pseudo-terminal pair for the serial MIDI tests: the device opens the terminal end by its
// path, as it opens a serial port; the test reads the bytes from the other end, each with the
// time it arrived. Test's main thread, or one reader thread while Collect runs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace serialtest {

class PseudoTerminal {
public:
  PseudoTerminal() {
    char name[128] = {};
    if (openpty(&controller_, &terminal_, name, nullptr, nullptr) == 0) {
      path_ = name;
      fcntl(controller_, F_SETFL, fcntl(controller_, F_GETFL) | O_NONBLOCK);
    }
  }
  ~PseudoTerminal() {
    CloseController();
    if (terminal_ >= 0) {
      close(terminal_);
    }
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool IsOpen() const { return controller_ >= 0 && terminal_ >= 0; }
  // The terminal end's path, for "MIDISERIALPORT".
  const std::string& Path() const { return path_; }
  // The test's own descriptor of the terminal end, for reading its settings.
  int Terminal() const { return terminal_; }

  // Closes the reading end: the terminal end hangs up, as a pulled adapter does.
  void CloseController() {
    if (controller_ >= 0) {
      close(controller_);
      controller_ = -1;
    }
  }

  // Reads what arrived until nothing more came for `quiet` seconds or `limit` seconds passed.
  std::vector<uint8_t> Read(double quiet = 0.2, double limit = 10.0) {
    std::vector<uint8_t> bytes;
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (controller_ >= 0) {
      const auto now = std::chrono::steady_clock::now();
      if (std::chrono::duration<double>(now - last).count() > quiet ||
          std::chrono::duration<double>(now - start).count() > limit) {
        break;
      }
      struct pollfd wait = {controller_, POLLIN, 0};
      if (poll(&wait, 1, 5) <= 0) {
        continue;
      }
      uint8_t buffer[4096];
      const ssize_t got = read(controller_, buffer, sizeof(buffer));
      if (got > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
        last = std::chrono::steady_clock::now();
      }
    }
    return bytes;
  }

private:
  int controller_ = -1;
  int terminal_ = -1;
  std::string path_;
};

} // namespace serialtest
