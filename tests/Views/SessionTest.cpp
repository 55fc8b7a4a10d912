// The project selection and creation as a user meets them: the real program played by
// scripts under the dummy drivers, its screens compared with golden text captures
// (tests/data/views, rewritten with VELMORA_UPDATE_GOLDEN=1) and its folders checked on disk.
#include "Golden.h"
#include "SessionRig.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The golden of a capture, compared whole: text and colours.
void CheckScreen(const SessionRig& session, const std::string& capture, const std::string& golden) {
  const std::string text = session.Read(capture + ".txt");
  ASSERT_FALSE(text.empty()) << "no capture " << capture << "\n" << session.Log();
  golden::Check("views/" + golden + ".txt", text);
}

// A root with 26 listed entries ("..", five other folders, 20 projects), files and a hidden
// folder that are not listed.
void FillRoot(SessionRig& session) {
  for (const char* folder : {"mofu_MyTune", "mofuTune", "samples", "Drafts", "mofu", ".hidden"}) {
    session.MakeDir(folder);
  }
  for (int i = 1; i <= 20; i++) {
    session.MakeDir((i < 10 ? "mofu_Song0" : "mofu_Song") + std::to_string(i));
  }
  session.WriteFile("notes.txt", "not a folder");
  session.WriteFile("mofu_File", "a file named like a project");
}

// A new project named "AB": RIGHT to "New"; A opens the name dialog; "AB" spelled; DOWN,
// RIGHT to "Ok", A. Captures "new", "spelled" and "opened" on the way.
SessionRig& SpellAB(SessionRig& session) {
  return session.Tap("RIGHT")
      .Tap("A")
      .Capture("new")
      .Tap("A")
      .Tap("RIGHT")
      .Tap("A")
      .Chord("A", "UP")
      .Capture("spelled")
      .Tap("DOWN")
      .Tap("RIGHT")
      .Tap("A")
      .Capture("opened");
}

int CountLines(const std::string& text, const std::string& start) {
  int count = 0;
  size_t at = 0;
  while ((at = text.find(start, at)) != std::string::npos) {
    count++;
    at += start.size();
  }
  return count;
}

} // namespace

TEST(SessionTest, TheListingWrapsAndPagesTwentyEntriesAtATime) {
  SessionRig session;
  FillRoot(session);
  session.Capture("top")
      .Tap("UP")
      .Capture("wrapped")
      .Tap("DOWN")
      .Capture("back")
      .Chord("B", "DOWN")
      .Capture("paged")
      .Chord("B", "UP")
      .Capture("paged-back");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  // [..], [Drafts], [mofu], Tune, MyTune, Song01-Song20, [samples]: entries 0-19.
  CheckScreen(session, "top", "select-top");
  // UP on the first entry selects the last and shows entries 6-25.
  CheckScreen(session, "wrapped", "select-wrapped");
  CheckScreen(session, "back", "select-top");
  // B+DOWN: 20 entries on, the selection on the same screen row.
  CheckScreen(session, "paged", "select-paged");
  CheckScreen(session, "paged-back", "select-top");
}

TEST(SessionTest, ASpelledNameMakesTheProjectAndItsSamplesFolderAndOpensIt) {
  SessionRig session;
  session.MakeDir("mofu_Old");
  SpellAB(session)
      // "Load Song" in the project view (R+UP), with nothing unsaved to ask about, brings the
      // selection back, listing the new project.
      .Chord("RSHOULDER", "UP")
      .Tap("DOWN", 5)
      .Tap("A")
      .Capture("closed");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  CheckScreen(session, "new", "new-empty");
  CheckScreen(session, "spelled", "new-spelled");
  CheckScreen(session, "opened", "open-AB");
  EXPECT_TRUE(SessionRig::IsDir(session.Root() + "/mofu_AB"));
  EXPECT_TRUE(SessionRig::IsDir(session.Root() + "/mofu_AB/samples"));
  EXPECT_EQ(session.List(), (std::vector<std::string>{"mofu_AB", "mofu_Old"}));
  // Nothing is saved until the user saves.
  EXPECT_EQ(session.List("mofu_AB"), std::vector<std::string>{"samples"});
  const std::vector<std::string> closed = session.Screen("closed");
  EXPECT_EQ(closed[3].substr(0, 11), "     [..]  ");
  EXPECT_EQ(closed[4].substr(0, 9), "      AB ");
  EXPECT_EQ(closed[5].substr(0, 10), "      Old ");
  EXPECT_EQ(CountLines(session.Log(), "[LoadProject] " + session.Root() + "/mofu_AB"), 1)
      << session.Log();
}

TEST(SessionTest, RegenNamesTheProjectWithAnAdjectiveAndANoun) {
  SessionRig session;
  // "New", DOWN to "Regen", A draws a name, RIGHT to "Ok", A.
  session.Tap("RIGHT").Tap("A").Tap("DOWN").Tap("A").Tap("RIGHT").Tap("A").Capture("opened");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  const std::vector<std::string> made = session.List();
  ASSERT_EQ(made.size(), 1u) << session.Log();
  const std::string folder = made[0];
  ASSERT_EQ(folder.substr(0, 5), "mofu_");
  const std::string name = folder.substr(5);
  EXPECT_GE(name.size(), 6u);
  EXPECT_LE(name.size(), 12u);
  EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return std::isalpha(c); }))
      << name;
  EXPECT_TRUE(SessionRig::IsDir(session.Root() + "/" + folder + "/samples"));
  EXPECT_EQ(session.Screen("opened")[0], ("Song - " + folder).append(33 - folder.size(), ' '));
}

TEST(SessionTest, CancelMakesNothingAndOkOnAnUntouchedNameMakesMofu) {
  SessionRig session;
  session.MakeDir("mofu_Old");
  // "New", then DOWN, RIGHT, RIGHT to "Cancel".
  session.Tap("RIGHT")
      .Tap("A")
      .Tap("DOWN")
      .Tap("RIGHT", 2)
      .Tap("A")
      .Capture("cancelled")
      .Tap("A")
      .Tap("DOWN")
      .Tap("RIGHT")
      .Tap("A")
      .Capture("opened");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  // Back in the selection with "New" still chosen, nothing made.
  const std::vector<std::string> cancelled = session.Screen("cancelled");
  EXPECT_EQ(cancelled[4].substr(0, 10), "      Old ");
  EXPECT_EQ(cancelled[24], "          Load     New    Exit          ");
  EXPECT_EQ(session.List(), (std::vector<std::string>{"mofu_", "mofu_Old"}));
  EXPECT_EQ(session.Screen("opened")[0].substr(0, 13), "Song - mofu_ ");
}

TEST(SessionTest, AFolderThatCannotBeCreatedIsShownAndTheSelectionStays) {
  SessionRig session;
  // "mofu_" is there already, with a song in it: "Ok" on an untouched name cannot create it.
  session.MakeDir("mofu_/samples");
  session.WriteFile("mofu_/mofusav.dat", "<VELMORA/>");
  session.Tap("RIGHT")
      .Tap("A")
      .Tap("DOWN")
      .Tap("RIGHT")
      .Tap("A")
      .Capture("refused")
      .Tap("A")
      .Capture("back");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  const std::vector<std::string> refused = session.Screen("refused");
  std::string box;
  for (int row = 8; row <= 12; row++) {
    box += refused[static_cast<size_t>(row)] + "\n";
  }
  EXPECT_NE(box.find("Could not create path"), std::string::npos) << box;
  EXPECT_NE(box.find("Ok"), std::string::npos) << box;
  const std::string log = session.Log();
  EXPECT_NE(log.find("[*ERROR*] Could not create path " + session.Root() + "/mofu_"),
            std::string::npos)
      << log;
  // Nothing was opened, and the folder that was there is as it was.
  EXPECT_EQ(log.find("LoadProject"), std::string::npos) << log;
  EXPECT_EQ(session.Read("root/mofu_/mofusav.dat"), "<VELMORA/>");
  // Back in the list: [..] selected, the project "mofu_" listed as a blank name.
  std::istringstream lines(session.Read("back.txt"));
  std::vector<std::string> back;
  for (std::string line; std::getline(lines, line);) {
    back.push_back(line);
  }
  ASSERT_EQ(back.size(), 60u);
  EXPECT_EQ(back[3].substr(0, 9), "     [..]");
  EXPECT_EQ(back[30 + 3].substr(0, 10), "00d00dddd0");
  EXPECT_EQ(back[30 + 4].substr(0, 7), "00d0010");
  EXPECT_EQ(back[24], "          Load     New    Exit          ");
}

TEST(SessionTest, AProjectThatCannotBeReadShowsWhyAndStaysAsItWas) {
  SessionRig session;
  session.MakeDir("mofu_Broken/samples");
  session.MakeDir("mofu_Good");
  // A save file that is a folder cannot be read.
  session.MakeDir("mofu_Broken/mofusav.dat");
  session.WriteFile("mofu_Broken/samples/keep.txt", "kept");
  // DOWN to Broken, A; the box; A closes it; DOWN to Good, A opens that one.
  session.Tap("DOWN")
      .Tap("A")
      .Capture("failed")
      .Tap("A")
      .Capture("back")
      .Tap("DOWN")
      .Tap("A")
      .Capture("opened");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  CheckScreen(session, "failed", "load-failed");
  const std::vector<std::string> back = session.Screen("back");
  EXPECT_EQ(back[4].substr(0, 12), "      Broken");
  EXPECT_EQ(back[5].substr(0, 10), "      Good");
  EXPECT_EQ(session.Screen("opened")[0].substr(0, 17), "Song - mofu_Good ");
  // The folder is as it was: nothing written, nothing removed.
  EXPECT_EQ(session.List("mofu_Broken"), (std::vector<std::string>{"mofusav.dat", "samples"}));
  EXPECT_EQ(session.List("mofu_Broken/mofusav.dat"), std::vector<std::string>{});
  EXPECT_EQ(session.Read("root/mofu_Broken/samples/keep.txt"), "kept");
}

TEST(SessionTest, ClosingAProjectReopensTheSelectionWhereItWasLoaded) {
  SessionRig session;
  session.MakeDir("Drafts/mofu_First");
  session.MakeDir("Drafts/mofu_Second");
  session.MakeDir("mofu_Top");
  // DOWN to [Drafts], A enters it; DOWN twice to Second, A opens it; "Load Song" in the
  // project view, which has nothing unsaved to ask about.
  session.Tap("DOWN")
      .Tap("A")
      .Tap("DOWN", 2)
      .Tap("A")
      .Chord("RSHOULDER", "UP")
      .Tap("DOWN", 5)
      .Tap("A")
      .Capture("reopened")
      // ".." goes back up to the root.
      .Tap("UP", 2)
      .Tap("A")
      .Capture("parent");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  CheckScreen(session, "reopened", "reopened-drafts");
  const std::vector<std::string> parent = session.Screen("parent");
  EXPECT_EQ(parent[4].substr(0, 13), "     [Drafts]");
  EXPECT_EQ(parent[5].substr(0, 10), "      Top ");
}

TEST(SessionTest, ExitEndsTheProgramWithoutOpeningAProject) {
  SessionRig session;
  session.MakeDir("mofu_Song");
  session.Tap("LEFT").Tap("A").Capture("never");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  const std::string log = session.Log();
  EXPECT_EQ(log.find("LoadProject"), std::string::npos) << log;
  EXPECT_EQ(CountLines(log, "[EVENT] SDEM:PostQuitMessage()"), 1) << log;
  // The program ended before the capture step.
  EXPECT_EQ(session.Read("never.txt"), "");
}

TEST(SessionTest, TheSameSessionRunsInARealX11Window) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty())
      << "no X server: Xvfb (Debian package xvfb, which ./run installs) is needed";
  SessionRig session;
  session.MakeDir("mofu_Old");
  SpellAB(session);
  // SDL's X11 driver loads the X and D-Bus libraries, which keep allocations past exit in a
  // sanitizer build; our own code's leaks are checked by the sessions under the dummy driver.
  ASSERT_EQ(session.Run("SDL_VIDEODRIVER=x11 DISPLAY=" + display.Name() +
                        " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0"),
            0)
      << session.Read("output.txt");
  const std::string log = session.Log();
  EXPECT_NE(log.find("[DISPLAY] Using driver x11."), std::string::npos) << log;
  EXPECT_EQ(log.find("Failed to create the window"), std::string::npos) << log;
  CheckScreen(session, "new", "new-empty");
  CheckScreen(session, "spelled", "new-spelled");
  CheckScreen(session, "opened", "open-AB");
  EXPECT_TRUE(SessionRig::IsDir(session.Root() + "/mofu_AB/samples"));
}
