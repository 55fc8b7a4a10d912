// Running the build's programs from the tests; main thread of the test.
#include "ToolRun.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tooltest {

// Runs a program with fork and execv, gathers its output through two pipes until both have closed,
// and only then waits for its exit status. While gathering, it can watch the size of a file found
// by its prefix and send the child one signal once that file is large enough. The other helpers
// read, look for and list files on disk, and report trouble through what they return: -1, false,
// an empty text or a fixed phrase.
long LargestFileStartingWith(const std::string& prefix) {
  const size_t slash = prefix.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : prefix.substr(0, slash);
  const std::string start = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
  long largest = -1;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      struct stat info;
      if (name.rfind(start, 0) == 0 && stat((folder + "/" + name).c_str(), &info) == 0) {
        largest = std::max(largest, static_cast<long>(info.st_size));
      }
    }
    closedir(listing);
  }
  return largest;
}

ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
                   const ToolOptions& options) {
  ToolResult result;
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) {
    return result;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
      _exit(126);
    }
    if (!options.stdoutFile.empty()) {
      const int file = open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (file < 0) {
        _exit(126);
      }
      // Nothing writes to the stdout pipe in this case, so the parent soon reads its end and
      // result.out stays empty.
      dup2(file, 1);
      close(file);
    } else {
      dup2(out[1], 1);
    }
    dup2(err[1], 2);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    const int input = open("/dev/null", O_RDONLY);
    dup2(input, 0);
    std::vector<char*> argv;
    // execv takes writable char pointers ended by a null, so the words are copied; the copies must
    // not be resized once argv points into them.
    std::string name = program;
    argv.push_back(&name[0]);
    std::vector<std::string> words = arguments;
    for (std::string& word : words) {
      argv.push_back(&word[0]);
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; _exit keeps the child from flushing stdio buffers inherited
    // from the test.
    _exit(127);
  }
  // While the parent held a write end, read would never report the end of the stream and the loop
  // below would not finish.
  close(out[1]);
  close(err[1]);
  // Signal 0 counts as already sent, so poll may wait without limit. Otherwise it wakes after 5 ms
  // to check the file even when the child is silent.
  bool signalled = options.signal == 0;
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    const int ready = poll(streams, 2, signalled ? -1 : 5);
    if (ready < 0 && errno != EINTR) {
      break;
    }
    for (int i = 0; i < 2; i++) {
      if (streams[i].fd >= 0 && (streams[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char buffer[65536];
        const ssize_t n = read(streams[i].fd, buffer, sizeof(buffer));
        if (n > 0) {
          texts[i]->append(buffer, static_cast<size_t>(n));
        } else {
          close(streams[i].fd);
          // poll ignores an entry with a negative descriptor.
          streams[i].fd = -1;
          open--;
        }
      }
    }
    // With the default size of 0 the file must still exist, since -1 is below 0; an empty one is
    // enough.
    if (!signalled && LargestFileStartingWith(options.signalWhenFile) >= options.signalWhenSize) {
      kill(child, options.signal);
      signalled = true;
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status)     ? WEXITSTATUS(status)
                  : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                        : -1;
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a link whose target is gone still counts.
  return lstat(path.c_str(), &info) == 0;
}

std::string Snapshot(const std::string& folder) {
  // The listing lies beside the folder, not in it, so find does not report it.
  const std::string listing = folder + ".listing";
  const std::string command = "cd '" + folder + "' && find . | sort | while read -r f; do " +
                              "if [ -f \"$f\" ]; then echo \"$f $(md5sum < \"$f\")\"; else " +
                              "echo \"$f\"; fi; done > '" + listing + "'";
  if (std::system(command.c_str()) != 0) {
    return "snapshot failed";
  }
  std::string text = ReadFile(listing);
  std::remove(listing.c_str());
  return text;
}

} // namespace tooltest
