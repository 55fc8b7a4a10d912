// An X server for a test that runs the program in a real X11 window (Xvfb, which ./run
// installs). Tests only.
#pragma once

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// An X server of its own for one test, on a display number it picks itself (-displayfd), so
// tests running side by side never share one. Ended when the test ends.
class VirtualDisplay {
public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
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
    display_ = number.empty() ? "" : ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      waitpid(pid_, &status, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when no server started.
  const std::string& Name() const { return display_; }

private:
  pid_t pid_ = -1;
  std::string display_;
};
