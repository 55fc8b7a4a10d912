// Runs a program of the build as a user runs it, without a shell: its exit status and what it
// wrote on standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace tooltest {

struct ToolResult {
  // The exit status; 128 + N when signal N ended the program, as a shell reports it.
  int status = -1;
  std::string out;
  std::string err;
  // The first line of out and of err.
  std::string FirstOut() const { return out.substr(0, out.find('\n')); }
  std::string FirstErr() const { return err.substr(0, err.find('\n')); }
};

struct ToolOptions {
  // Standard output goes to this file (opened with O_TRUNC) instead of a pipe.
  std::string stdoutFile;
  std::string workingDirectory;
  // Sends `signal` once a file whose path begins with `signalWhenFile` exists and holds at
  // least `signalWhenSize` bytes, so that the program is known to be where the test wants it.
  int signal = 0;
  std::string signalWhenFile;
  long signalWhenSize = 0;
};

ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
                   const ToolOptions& options = {});

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The size of the largest file whose path begins with prefix (in the prefix's folder); -1
// when there is none. A temporary file "mixdown.wav.XXXXXXXX" is found by "mixdown.wav.".
long LargestFileStartingWith(const std::string& prefix);
// Every file under folder with its size and a checksum, one per line, to see that nothing
// changed.
std::string Snapshot(const std::string& folder);

} // namespace tooltest
