// For the sessions of the song, chain and phrase views: project folders written in code into
// the session's root (a song through the model's own API, saved as the program saves), the
// keys of a session in a short notation, and what a capture shows at a place. Tests only.
#pragma once

#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/Project.h"
#include "ProjectFixtures.h"
#include "SessionRig.h"
#include "System/FileSystem/Path.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace edit {

using SongSetup = std::function<void(fixtures::SongWriter& song, Project& project)>;

// root/mofu_<name>: a samples folder with the sample files, and a save file holding what the
// setup writes (none without a setup, as a new project).
inline void MakeProject(SessionRig& session, const std::string& name, const SongSetup& setup,
                        const std::vector<fixtures::SampleFile>& samples = {}) {
  const std::string folder = session.Root() + "/mofu_" + name;
  ASSERT_TRUE(fixtures::WriteProjectFolder(folder, samples));
  if (!setup) {
    return;
  }
  std::unique_ptr<Project> project = fixtures::OpenProject(folder);
  ASSERT_NE(project, nullptr);
  fixtures::SongWriter writer(*project);
  setup(writer, *project);
  ASSERT_TRUE(PersistencyService::GetInstance()->Save(Path(folder + "/mofusav.dat")).Succeeded());
  fixtures::CloseProject(project);
}

// The console key of a short name: L and R are the shoulders.
inline std::string KeyName(const std::string& name) {
  if (name == "L") {
    return "LSHOULDER";
  }
  if (name == "R") {
    return "RSHOULDER";
  }
  return name;
}

// Plays keys written as words: "DOWN" taps DOWN, "A+RIGHT" holds A while RIGHT is tapped,
// "B+L+A" holds B and L while A is tapped, and "*n" after a word plays it n times
// ("DOWN*3"); "~n" waits n milliseconds.
inline void Keys(SessionRig& session, const std::string& keys) {
  std::istringstream words(keys);
  for (std::string word; words >> word;) {
    if (word[0] == '~') {
      // "~500": half a second passes before the next key.
      session.Wait(std::stoi(word.substr(1)));
      continue;
    }
    int times = 1;
    const size_t star = word.find('*');
    if (star != std::string::npos) {
      times = std::stoi(word.substr(star + 1));
      word.erase(star);
    }
    std::vector<std::string> parts;
    std::istringstream plus(word);
    for (std::string part; std::getline(plus, part, '+');) {
      parts.push_back(KeyName(part));
    }
    for (int i = 0; i < times; i++) {
      for (size_t held = 0; held + 1 < parts.size(); held++) {
        session.Press(parts[held]);
      }
      session.Tap(parts.back());
      for (size_t held = parts.size() - 1; held-- > 0;) {
        session.Release(parts[held]);
      }
    }
  }
}

// The text of a capture's cells x .. x + width - 1 on a row, and their colour marks.
inline std::string Text(const SessionRig& session, const std::string& capture, int x, int y,
                        int width) {
  const std::vector<std::string> screen = session.Screen(capture);
  if (y < 0 || static_cast<size_t>(y) >= screen.size()) {
    return std::string();
  }
  return screen[static_cast<size_t>(y)].substr(static_cast<size_t>(x), static_cast<size_t>(width));
}

inline std::string Colors(const SessionRig& session, const std::string& capture, int x, int y,
                          int width) {
  std::istringstream in(session.Read(capture + ".txt"));
  std::string line;
  for (int i = 0; i <= 30 + y && std::getline(in, line); i++) {
  }
  return line.substr(static_cast<size_t>(x), static_cast<size_t>(width));
}

// What a capture shows at a place: text, and when given the colour marks of the same cells.
struct Shown {
  std::string capture;
  int x;
  int y;
  std::string text;
  std::string colors = "";
};

// A session on a project written by the setup: the project is opened, then each step's keys
// are played and a capture taken under the step's name; the captures show what is listed.
struct Case {
  const char* name;
  SongSetup setup;
  std::vector<std::pair<std::string, std::string>> steps;
  std::vector<Shown> shown;
  // The project's sample files: OneSample() when none are given.
  std::vector<fixtures::SampleFile> samples = {};
  // Run on the session's folders once the project is written, before the program starts.
  std::function<void(SessionRig& session)> prepare = nullptr;
};

inline void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

inline std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// A short saw, the one sample of the projects the cases write.
inline std::vector<fixtures::SampleFile> OneSample() {
  return {fixtures::SampleFile{"saw.wav", fixtures::Saw(4410, 100), 1, 44100, 16}};
}

// The case's session on the project "mofu_Edit", the one project of the root (the second
// entry of the selection), which the session opens first.
inline void Run(const Case& c) {
  SessionRig session;
  session.SetGap(5);
  MakeProject(session, "Edit", c.setup, c.samples.empty() ? OneSample() : c.samples);
  if (c.prepare) {
    c.prepare(session);
  }
  Keys(session, "DOWN A");
  for (const auto& step : c.steps) {
    Keys(session, step.first);
    session.Capture(step.second);
  }
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  for (const Shown& shown : c.shown) {
    SCOPED_TRACE(shown.capture + " at " + std::to_string(shown.x) + "," + std::to_string(shown.y));
    EXPECT_EQ(Text(session, shown.capture, shown.x, shown.y, static_cast<int>(shown.text.size())),
              shown.text)
        << session.Read(shown.capture + ".txt");
    if (!shown.colors.empty()) {
      EXPECT_EQ(
          Colors(session, shown.capture, shown.x, shown.y, static_cast<int>(shown.colors.size())),
          shown.colors);
    }
  }
}

} // namespace edit
