// Scripted sessions of the real program: a scratch folder as the program's folder with a
// root folder of projects in it, a script of key presses and screen captures built step by
// step, and the captures read back; where the test program has the project tool and the
// renderer, the saved project's report and what the program played against their render.
// Tests only.
#pragma once

#include "Golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class SessionRig {
public:
  SessionRig() {
    char pattern[] = "/tmp/velmora-session-XXXXXX";
    char* made = mkdtemp(pattern);
    folder_ = made != nullptr ? made : "";
    root_ = folder_ + "/root";
    mkdir(root_.c_str(), 0755);
  }
  ~SessionRig() {
    if (!folder_.empty()) {
      std::string command = "rm -rf '" + folder_ + "'";
      int ignored = std::system(command.c_str());
      (void)ignored;
    }
  }
  SessionRig(const SessionRig&) = delete;
  SessionRig& operator=(const SessionRig&) = delete;

  const std::string& Folder() const { return folder_; }
  const std::string& Root() const { return root_; }

  void MakeDir(const std::string& relative) {
    std::string command = "mkdir -p '" + root_ + "/" + relative + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void WriteFile(const std::string& relative, const std::string& text) {
    std::ofstream(root_ + "/" + relative, std::ios::binary) << text;
  }
  static bool IsDir(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
  // The names in a folder of the root, sorted, without "." and "..".
  std::vector<std::string> List(const std::string& relative = "") const {
    std::string command = "ls -A '" + root_ + "/" + relative + "'";
    std::vector<std::string> names;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char line[4096];
      while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        std::string name = line;
        if (!name.empty() && name.back() == '\n') {
          name.pop_back();
        }
        names.push_back(name);
      }
      pclose(pipe);
    }
    return names;
  }

  // Script steps, 60 ms apart (or the gap set): a tap of a key, a key held while another is
  // tapped, a capture.
  SessionRig& Tap(const std::string& key, int times = 1) {
    for (int i = 0; i < times; i++) {
      Press(key);
      Release(key);
    }
    return *this;
  }
  SessionRig& Chord(const std::string& held, const std::string& key) {
    Press(held);
    Tap(key);
    Release(held);
    return *this;
  }
  SessionRig& Press(const std::string& key) {
    script_ += Next(gap_) + " press " + key + "\n";
    return *this;
  }
  SessionRig& Release(const std::string& key) {
    script_ += Next(gap_) + " release " + key + "\n";
    return *this;
  }
  // Milliseconds between two key steps; well below the key-repeat delay.
  SessionRig& SetGap(int milliseconds) {
    gap_ = milliseconds;
    return *this;
  }
  // A pause before the next step, as a user waiting.
  SessionRig& Wait(int milliseconds) {
    wait_ += milliseconds;
    return *this;
  }
  // The window closed, as the user closes it.
  SessionRig& Quit() {
    script_ += Next(100) + " quit\n";
    return *this;
  }
  SessionRig& Capture(const std::string& name) {
    script_ += Next(100) + " capture " + name + "\n";
    return *this;
  }

  // Runs the program in the folder with the script (ending with "end", as a program told to end:
  // unsaved changes go to the recovery file without a question), ROOTFOLDER set to the
  // root and any further configuration keys ("RENDER=FILERT"); answers the exit status. The
  // environment chooses the drivers.
  int Run(const std::string& environment = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy",
          const std::string& keys = "") {
    std::ofstream(folder_ + "/session.script") << script_ << "+100 end\n";
    std::string command = "cd '" + folder_ + "' && " + environment + " " + MOFU_BINARY +
                          " SCRIPT=session.script ROOTFOLDER='" + root_ + "' " + keys +
                          " >output.txt 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts the program as Run does, without the closing "end", and answers its process id
  // (0 when it could not be started); the caller ends it.
  pid_t Start(const std::string& environment = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy") {
    std::ofstream(folder_ + "/session.script") << script_;
    std::string command = "cd '" + folder_ + "' && (" + environment + " " + MOFU_BINARY +
                          " SCRIPT=session.script ROOTFOLDER='" + root_ +
                          "' >output.txt 2>&1 & echo $! >mofu.pid)";
    if (std::system(command.c_str()) != 0) {
      return 0;
    }
    return static_cast<pid_t>(std::atoi(Read("mofu.pid").c_str()));
  }
  // Forgets the steps written so far, for another run in the same folders.
  SessionRig& ClearScript() {
    script_.clear();
    wait_ = 0;
    return *this;
  }

  std::string Read(const std::string& name) const { return ReadPath(folder_ + "/" + name); }
  // A whole file, anywhere; empty when it cannot be read.
  static std::string ReadPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  // What a shell command writes on its standard output.
  static std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t read;
      while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        text.append(buffer, read);
      }
      pclose(pipe);
    }
    return text;
  }
  // A capture's 30 lines of text (without the colour lines).
  std::vector<std::string> Screen(const std::string& capture) const {
    std::istringstream in(Read(capture + ".txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line) && lines.size() < 30;) {
      lines.push_back(line);
    }
    return lines;
  }
  std::string Log() const { return Read("mofu.log"); }

  // The PCM data of a WAV file written by the program (the header is 44 bytes).
  static std::string PcmData(const std::string& wav) {
    return wav.size() > 44 ? wav.substr(44) : std::string();
  }

#if defined(MOFU_PROJECT_BINARY)
  // The project saved in a folder, every section, as mofu-project reports it without the
  // line naming the folder (a scratch folder of the run), against a golden text.
  static void CheckProjectReport(const std::string& folder, const std::string& goldenName) {
    std::string info = CommandOutput(std::string(MOFU_PROJECT_BINARY) + " info '" + folder + "'");
    const size_t line = info.find("\"folder\"");
    ASSERT_NE(line, std::string::npos) << info;
    info.erase(line, info.find('\n', line) + 1 - line);
    golden::Check(goldenName, info);
  }
#endif

#if defined(MOFU_RENDER_BINARY)
  // What the program played of a project while the session ran (project:mixdown.wav, which
  // it writes with RENDER=FILERT) is, sample for sample, the start of what mofu-render makes
  // of the saved project.
  void ExpectPlayedAsRendered(const std::string& folder) const {
    const std::string played = PcmData(ReadPath(folder + "/mixdown.wav"));
    ASSERT_GT(played.size(), 44100u * 4) << "less than a second played\n" << Log();
    const std::string renderedPath = folder_ + "/rendered.wav";
    const std::string render = std::string(MOFU_RENDER_BINARY) + " -q --seconds=10 -o '" +
                               renderedPath + "' '" + folder + "'";
    ASSERT_EQ(std::system(render.c_str()), 0);
    const std::string rendered = PcmData(ReadPath(renderedPath));
    ASSERT_GE(rendered.size(), played.size());
    size_t differs = 0;
    while (differs < played.size() && played[differs] == rendered[differs]) {
      differs++;
    }
    EXPECT_EQ(differs, played.size())
        << "first difference at frame " << differs / 4 << " of " << played.size() / 4;
  }
#endif

private:
  std::string folder_;
  std::string root_;
  // The time of the next step: the gap after the previous one, and any wait asked for.
  std::string Next(int gap) {
    const int time = gap + wait_;
    wait_ = 0;
    return "+" + std::to_string(time);
  }

  std::string script_;
  int gap_ = 60;
  int wait_ = 0;
};
