// Undo and redo as a musician meets them, and the recovery file after a crash: the real
// program played by scripts under the dummy drivers on projects written in code, its
// captures read at the cells each case is about.
#include "EditRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Y(int screenRow) { return 4 + screenRow; }
constexpr int X(int channel) { return 10 + 3 * channel; }

// A step of a session: keys written as EditRig reads them ("A+RIGHT", "DOWN*3"), or a gesture
// ("hold A" and "let A" around taps), then a capture named after the step.
struct Step {
  std::string keys;
  std::string capture;
};

struct Shown {
  std::string capture;
  int x;
  int y;
  std::string text;
};

struct UndoCase {
  const char* name;
  edit::SongSetup setup;
  std::vector<Step> steps;
  std::vector<Shown> shown;
  // Captures whose cell (x, y) colour marks must match (the cursor came back) and a capture
  // where they differ (the cursor had moved away).
  std::vector<std::pair<std::string, std::string>> sameCursor;
  std::string movedAway = "";
  int cursorX = 0;
  int cursorY = 0;
};

void Play(SessionRig& session, const std::string& keys) {
  std::istringstream words(keys);
  for (std::string word; words >> word;) {
    if (word == "hold" || word == "let") {
      std::string key;
      words >> key;
      word == "hold" ? session.Press(edit::KeyName(key)) : session.Release(edit::KeyName(key));
    } else {
      edit::Keys(session, word);
    }
  }
}

// The phrase, table and instrument views, from the song view (EditRig's ways there), and
// what they show.
const std::string kToPhrase = "R+RIGHT R+RIGHT ";
const std::string kToTable = "R+RIGHT R+RIGHT R+DOWN ";
const std::string kToInstrument = "R+RIGHT R+RIGHT R+RIGHT ";
constexpr int kNote = 10;
constexpr int kTableCommand1 = 10;
constexpr int kField = 10;

// Song cell 0 holds chain 0, whose row 0 holds phrase 0, whose first step plays C 3 on
// instrument 0.
void Reach(fixtures::SongWriter& song, Project&) {
  song.Cell(0, 0, 0).ChainRow(0, 0, 0).Step(0, 0, 60, 0);
}

const UndoCase kCases[] = {
    {"AGestureOnASongCellIsOneStep",
     nullptr,
     {{"hold A RIGHT*3 let A", "done"}, {"L+LEFT", "undone"}, {"L+RIGHT", "redone"}},
     // A puts chain 00 and RIGHT three times makes it 03; one undo empties the cell.
     {{"done", X(0), Y(0), "03"}, {"undone", X(0), Y(0), "--"}, {"redone", X(0), Y(0), "03"}},
     {}},
    {"StepsAreUndoneNewestFirst",
     nullptr,
     {{"A+RIGHT DOWN A+RIGHT", "done"}, {"L+LEFT", "one"}, {"L+LEFT", "two"},
      {"L+LEFT", "nothing-more"}, {"L+RIGHT L+RIGHT", "redone"}},
     {{"done", X(0), Y(1), "02"},
      {"one", X(0), Y(1), "--"},
      {"one", X(0), Y(0), "01"},
      {"two", X(0), Y(0), "--"},
      {"nothing-more", X(0), Y(0), "--"},
      {"redone", X(0), Y(0), "01"},
      {"redone", X(0), Y(1), "02"}},
     {}},
    {"ACutWithPullUpIsTakenBack",
     [](fixtures::SongWriter& song, Project&) {
       for (int row = 0; row < 4; row++) {
         song.Cell(row, 0, 0x10 + row);
       }
     },
     {{"B+A", "cut"}, {"L+LEFT", "undone"}},
     {{"cut", X(0), Y(0), "11"},
      {"cut", X(0), Y(3), "--"},
      {"undone", X(0), Y(0), "10"},
      {"undone", X(0), Y(3), "13"}},
     {}},
    {"APhraseNoteRaisedInOneGestureComesBackInOneStep",
     Reach,
     {{kToPhrase + "hold A UP*2 let A", "done"}, {"DOWN*3 RIGHT", "moved"}, {"L+LEFT", "undone"},
      {"L+RIGHT", "redone"}},
     // UP raises by an octave: C 3 to C 5, back to C 3 in one undo.
     {{"done", kNote, Y(0), "C  5"}, {"undone", kNote, Y(0), "C  3"}, {"redone", kNote, Y(0), "C  5"}},
     {{"done", "undone"}},
     "moved",
     kNote,
     Y(0)},
    {"ATableCommandIsTakenBack",
     Reach,
     {{kToTable + "DOWN*2 A+UP", "done"}, {"L+LEFT", "undone"}, {"L+RIGHT", "redone"}},
     // A+UP on "----" gives the first command.
     {{"done", kTableCommand1, Y(2), "ARPG"},
      {"undone", kTableCommand1, Y(2), "----"},
      {"redone", kTableCommand1, Y(2), "ARPG"}},
     {}},
    {"AnInstrumentParameterComesBackWithTheFocusOnIt",
     Reach,
     {{kToInstrument + "DOWN hold A RIGHT*3 let A", "done"}, {"DOWN*3", "moved"},
      {"L+LEFT", "undone"}, {"L+RIGHT", "redone"}},
     {{"done", kField, 6, "volume: 131 [83]"},
      {"undone", kField, 6, "volume: 128 [80]"},
      {"redone", kField, 6, "volume: 131 [83]"}},
     {{"done", "undone"}},
     "moved",
     kField,
     6},
    {"TheCursorGoesBackToTheChange",
     nullptr,
     {{"RIGHT*2 DOWN*2 A+RIGHT", "done"}, {"UP*2 LEFT", "moved"}, {"L+LEFT", "undone"}},
     {{"undone", X(2), Y(2), "--"}},
     {{"done", "undone"}},
     "moved",
     X(2),
     Y(2)},
};

void PrintTo(const UndoCase& c, std::ostream* out) { *out << c.name; }

class UndoSession : public ::testing::TestWithParam<UndoCase> {};

} // namespace

TEST_P(UndoSession, Shows) {
  const UndoCase& c = GetParam();
  SessionRig session;
  session.SetGap(30);
  edit::MakeProject(session, "Edit", c.setup, edit::OneSample());
  edit::Keys(session, "DOWN A");
  for (const Step& step : c.steps) {
    Play(session, step.keys);
    session.Capture(step.capture);
  }
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  for (const Shown& shown : c.shown) {
    SCOPED_TRACE(shown.capture + " at " + std::to_string(shown.x) + "," + std::to_string(shown.y));
    EXPECT_EQ(
        edit::Text(session, shown.capture, shown.x, shown.y, static_cast<int>(shown.text.size())),
        shown.text)
        << session.Read(shown.capture + ".txt");
  }
  for (const auto& pair : c.sameCursor) {
    const std::string marks = edit::Colors(session, pair.first, c.cursorX, c.cursorY, 2);
    EXPECT_NE(edit::Colors(session, c.movedAway, c.cursorX, c.cursorY, 2), marks);
    EXPECT_EQ(edit::Colors(session, pair.second, c.cursorX, c.cursorY, 2), marks)
        << session.Read(pair.second + ".txt");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoSession, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UndoCase>& info) {
                           return std::string(info.param.name);
                         });

namespace {

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// The file's times a minute after the other's: file times may be coarser than the gap between
// two writes.
void MakeNewer(const std::string& path, const std::string& than) {
  struct stat other;
  ASSERT_EQ(stat(than.c_str(), &other), 0);
  struct timespec times[2] = {{other.st_mtim.tv_sec + 60, 0}, {other.st_mtim.tv_sec + 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// root/mofu_Edit, its song holding chain 22 at the row given in channel 0, for a session with
// 30 ms between keys; answers the project's folder.
std::string MakeEdit(SessionRig& session, int row) {
  session.SetGap(30);
  edit::MakeProject(session, "Edit",
                    [row](fixtures::SongWriter& song, Project&) { song.Cell(row, 0, 0x22); });
  return session.Root() + "/mofu_Edit";
}

// Waits up to five seconds for a file to appear.
bool Appears(const std::string& path) {
  for (int i = 0; i < 250 && !Exists(path); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Exists(path);
}

} // namespace

TEST(RecoverySession, EditsOfAProgramKilledMidSessionAreRecoveredAtTheNextStart) {
  SessionRig session;
  const std::string folder = MakeEdit(session, 5);
  const std::string saved = session.Read("root/mofu_Edit/mofusav.dat");
  // The edit (A on an empty cell puts chain 00), then a long pause in which the program is
  // killed: the first change is written at once.
  edit::Keys(session, "DOWN A A");
  session.Wait(20000).Capture("never");
  const pid_t pid = session.Start();
  ASSERT_GT(pid, 0);
  const bool written = Appears(folder + "/mofusav-recovery.dat");
  kill(pid, SIGKILL);
  ASSERT_TRUE(written) << session.Read("mofu.log");
  EXPECT_EQ(session.Read("root/mofu_Edit/mofusav.dat"), saved);

  session.ClearScript();
  edit::Keys(session, "DOWN A");
  session.Capture("asked");
  edit::Keys(session, "LEFT A");
  session.Capture("recovered");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  EXPECT_NE(session.Read("asked.txt").find("Recover unsaved changes?"), std::string::npos)
      << session.Read("asked.txt");
  EXPECT_EQ(edit::Text(session, "recovered", X(0), Y(0), 2), "00")
      << session.Read("recovered.txt");
  EXPECT_EQ(edit::Text(session, "recovered", X(0), Y(5), 2), "22");
  // Until the user saves, the save file is as it was.
  EXPECT_EQ(session.Read("root/mofu_Edit/mofusav.dat"), saved);
}

TEST(RecoverySession, NoKeepsTheRecoveryAsideAndADamagedOneIsRefused) {
  SessionRig session;
  const std::string folder = MakeEdit(session, 0);
  // A recovery file that is not a save file, newer than the save.
  session.WriteFile("mofu_Edit/mofusav-recovery.dat", "<VELMORA><SONG><SONG><DATA>0");
  MakeNewer(folder + "/mofusav-recovery.dat", folder + "/mofusav.dat");
  edit::Keys(session, "DOWN A");
  session.Capture("asked");
  edit::Keys(session, "LEFT A");
  session.Capture("refused");
  edit::Keys(session, "A");
  session.Capture("opened");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  EXPECT_NE(session.Read("asked.txt").find("Recover unsaved changes?"), std::string::npos);
  EXPECT_NE(session.Read("refused.txt").find("Could not read the recovery file"), std::string::npos)
      << session.Read("refused.txt");
  // The save file's song.
  EXPECT_EQ(edit::Text(session, "opened", X(0), Y(0), 2), "22") << session.Read("opened.txt");
  EXPECT_FALSE(Exists(folder + "/mofusav-recovery.dat"));

  // A readable recovery answered with No goes into the history; the next start asks nothing.
  session.WriteFile("mofu_Edit/mofusav-recovery.dat", session.Read("root/mofu_Edit/mofusav.dat"));
  MakeNewer(folder + "/mofusav-recovery.dat", folder + "/mofusav.dat");
  session.ClearScript();
  edit::Keys(session, "DOWN A");
  session.Capture("asked-again");
  edit::Keys(session, "A");
  session.Capture("kept");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  EXPECT_NE(session.Read("asked-again.txt").find("Recover unsaved changes?"), std::string::npos);
  EXPECT_FALSE(Exists(folder + "/mofusav-recovery.dat"));
  std::vector<std::string> history = session.List("mofu_Edit/history");
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].compare(0, 17, "damaged-recovery-"), 0) << history[0];
  EXPECT_EQ(history[1].compare(0, 8, "mofusav-"), 0) << history[1];
}

TEST(RestoreSaveSession, AnEarlierSaveIsChosenByItsDateAndOpenedLeavingTheHistory) {
  SessionRig session;
  const std::string folder = MakeEdit(session, 0);
  // The cell raised to 23 and saved: the save with 22 goes to the history.
  edit::Keys(session, "DOWN A A+RIGHT R+UP DOWN*6 A");
  // Down to "Restore Save", the list, the question, Yes.
  edit::Keys(session, "DOWN*4 A");
  session.Capture("list");
  edit::Keys(session, "A");
  session.Capture("asked");
  edit::Keys(session, "LEFT A");
  session.Capture("restored");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");

  std::vector<std::string> history = session.List("mofu_Edit/history");
  ASSERT_EQ(history.size(), 1u);
  // "mofusav-YYYYMMDD-HHMMSS.dat" is listed as "YYYY-MM-DD HH:MM:SS".
  const std::string& name = history[0];
  const std::string date = name.substr(8, 4) + "-" + name.substr(12, 2) + "-" + name.substr(14, 2) +
                           " " + name.substr(17, 2) + ":" + name.substr(19, 2) + ":" +
                           name.substr(21, 2);
  EXPECT_NE(session.Read("list.txt").find("Restore Save"), std::string::npos)
      << session.Read("list.txt");
  EXPECT_NE(session.Read("list.txt").find(date), std::string::npos) << session.Read("list.txt");
  EXPECT_NE(session.Read("asked.txt").find(date + " ?"), std::string::npos)
      << session.Read("asked.txt");
  EXPECT_EQ(edit::Text(session, "restored", X(0), Y(0), 2), "22") << session.Read("restored.txt");
  // The save in place still holds 23, and the history keeps the save that was opened.
  EXPECT_NE(session.Read("root/mofu_Edit/mofusav.dat").find("23FFFFFF"), std::string::npos);
  EXPECT_EQ(session.List("mofu_Edit/history"), history);
  EXPECT_TRUE(Exists(folder + "/history/" + name));
}

// Closing the window with unsaved changes asks: No keeps the program going (and the end of
// the session, as a program told to end, keeps the change in the recovery file); Yes quits
// and the recovery file goes with the changes.
TEST(RecoverySession, ClosingTheWindowWithUnsavedChangesAsksFirst) {
  struct Case {
    const char* name;
    bool yes;
  };
  for (const Case& c : {Case{"No", false}, Case{"Yes", true}}) {
    SCOPED_TRACE(c.name);
    SessionRig session;
    const std::string folder = MakeEdit(session, 1);
    edit::Keys(session, "DOWN A A");
    session.Quit().Capture("asked");
    edit::Keys(session, c.yes ? "LEFT A" : "A");
    session.Capture("answered");
    ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
    EXPECT_NE(session.Read("asked.txt").find("Quit and lose unsaved changes ?"), std::string::npos)
        << session.Read("asked.txt");
    if (c.yes) {
      EXPECT_EQ(session.Read("answered.txt"), "");
      EXPECT_FALSE(Exists(folder + "/mofusav-recovery.dat"));
    } else {
      EXPECT_EQ(edit::Text(session, "answered", X(0), Y(0), 2), "00")
          << session.Read("answered.txt");
      EXPECT_TRUE(Exists(folder + "/mofusav-recovery.dat"));
    }
  }
}

// SIGTERM keeps the latest change too: the first change of the session is written at once,
// the next one only when the program is told to end.
TEST(RecoverySession, SigtermWritesTheLatestChangesAndEndsTheProgram) {
  SessionRig session;
  const std::string folder = MakeEdit(session, 1);
  // A puts chain 00 (written at once); A+RIGHT changes it again (not written for 30 s).
  edit::Keys(session, "DOWN A A");
  session.Wait(500);
  edit::Keys(session, "A+RIGHT");
  session.Wait(20000).Capture("never");
  const pid_t pid = session.Start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(Appears(folder + "/mofusav-recovery.dat")) << session.Read("mofu.log");
  // The second change has been made once the log shows its key released.
  for (int i = 0; i < 250 && session.Log().find("release RIGHT") == std::string::npos; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  bool ended = false;
  for (int i = 0; i < 250 && !ended; i++) {
    ended = kill(pid, 0) != 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ended) {
    kill(pid, SIGKILL);
  }
  ASSERT_TRUE(ended) << session.Read("mofu.log");
  // The song grid is the file's first block: cell 0 no longer holds the 00 of the first
  // write, and row 1 keeps its 22.
  const std::string recovery = session.Read("root/mofu_Edit/mofusav-recovery.dat");
  const size_t grid = recovery.find("<DATA>");
  ASSERT_NE(grid, std::string::npos) << recovery.substr(0, 600);
  const std::string cells = recovery.substr(grid + 6, 18);
  EXPECT_EQ(cells.substr(2), "FFFFFFFFFFFFFF22") << cells;
  EXPECT_NE(cells.substr(0, 2), "00") << cells;
  EXPECT_NE(cells.substr(0, 2), "FF") << cells;
  EXPECT_NE(session.Log().find("Signal 15: ending"), std::string::npos);
}
