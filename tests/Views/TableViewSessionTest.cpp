// The table view as a musician meets it: the real program played by scripts under the dummy
// drivers on projects written in code, reached from the phrase view (R+DOWN) and from the
// instrument view, its captures read at the cells each case is about. One session, one
// CTest entry per case; one screen also as a golden capture.
#include "EditRig.h"
#include "Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The screen row of a table row, and the columns of the six cells.
constexpr int Y(int row) {
  return 4 + row;
}
constexpr int kCommand1 = 10;
constexpr int kParam1 = 15;
constexpr int kCommand2 = 20;
constexpr int kParam2 = 25;
// From the song view through chain 00 and phrase 00 to table 00 (VIEW_TABLE).
const std::string kOpen = "R+RIGHT R+RIGHT R+DOWN ";
// ... and through the instrument of the phrase's first step to its table (VIEW_TABLE2).
const std::string kFromInstrument = "R+RIGHT R+RIGHT R+RIGHT R+DOWN ";

edit::SongSetup Reach(const edit::SongSetup& more = nullptr) {
  return [more](fixtures::SongWriter& song, Project& project) {
    song.Cell(0, 0, 0).ChainRow(0, 0, 0).Step(0, 0, 60, 0);
    if (more) {
      more(song, project);
    }
  };
}

const edit::Case kCases[] = {
    {"TablesWrapAt128",
     Reach(),
     {{kOpen, "first"}, {"B+LEFT", "last"}, {"B+RIGHT*6", "fifth"}, {"B+DOWN", "down"}},
     {{"first", 0, 0, "Table 00"},
      {"last", 0, 0, "Table 7f"},
      {"fifth", 0, 0, "Table 05"},
      {"down", 0, 0, "Table 75"}}},
    {"CommandsStepByOneAndByGroupWithTheirHelp",
     Reach([](fixtures::SongWriter& song, Project&) {
       song.TableCommand(0, 1, 0, "GROV", 0).TableCommand(0, 2, 0, "VOLM", 0);
     }),
     {{kOpen + "A+UP", "up"}, {"DOWN A+DOWN", "down"}, {"DOWN A+RIGHT", "right"}},
     {{"up", kCommand1, Y(0), "ARPG"},
      {"up", 10, 0, "ARPeGgio:abcd Cycle"},
      {"down", kCommand1, Y(1), "FBMX"},
      {"down", 10, 1, "feedback mix to"},
      // VOLM is the last command: RIGHT leaves it.
      {"right", kCommand1, Y(2), "VOLM", "dddd"},
      {"right", 10, 0, "VOLuMe:aabb"}}},
    {"AAloneTakesAndPutsTheLastCommand",
     Reach([](fixtures::SongWriter& song, Project&) { song.TableCommand(0, 3, 1, "KILL", 7); }),
     // With no command entered, A on an empty cell leaves it empty.
     {{kOpen + "A", "empty"}, {"DOWN*3 RIGHT*2 A UP LEFT*2 A", "put"}},
     {{"empty", kCommand1, Y(0), "---- 0000"},
      {"put", kCommand1, Y(2), "KILL 0000"},
      {"put", kCommand2, Y(3), "KILL 0007"}}},
    {"AFourRowPasteOnRow14WrapsAndLeavesTheCursorOnRow2",
     Reach([](fixtures::SongWriter& song, Project&) {
       song.TableCommand(0, 0, 0, "VOLM", 1)
           .TableCommand(0, 1, 0, "PTCH", 2)
           .TableCommand(0, 2, 0, "HOP ", 3)
           .TableCommand(0, 3, 0, "KILL", 4);
     }),
     {{kOpen + "B+L DOWN*3 B DOWN*14 A+L", "pasted"}},
     // Only the copied column: the parameters stay where they were.
     {{"pasted", kCommand1, Y(14), "VOLM 0000"},
      {"pasted", kCommand1, Y(15), "PTCH 0000"},
      {"pasted", kCommand1, Y(0), "HOP  0001"},
      {"pasted", kCommand1, Y(1), "KILL 0002"},
      {"pasted", kCommand1, Y(2), "HOP ", "dddd"},
      {"pasted", kCommand1, Y(3), "KILL 0004"}}},
    // A selection begun after the copy and left with R+UP moves its corner, not the clipboard.
    {"APasteAfterALeftSelectionPutsTheCopiedColumns",
     Reach([](fixtures::SongWriter& song, Project&) {
       song.TableCommand(0, 0, 0, "VOLM", 1).TableCommand(0, 1, 0, "PTCH", 2);
     }),
     {{kOpen + "B+L DOWN B RIGHT*2 B+L R+UP R+DOWN DOWN*5 A+L", "pasted"}},
     {{"pasted", kCommand1, Y(5), "VOLM 0000 ---- 0000"},
      {"pasted", kCommand1, Y(6), "PTCH 0000 ---- 0000"}}},
    {"BAOnACommandCutsThePairAndOnAParameterOnlyIt",
     Reach([](fixtures::SongWriter& song, Project&) {
       song.TableCommand(0, 0, 0, "VOLM", 0x1234).TableCommand(0, 0, 1, "PTCH", 0x0005);
     }),
     {{kOpen + "B+A", "pair"}, {"RIGHT*3 B+A", "parameter"}},
     {{"pair", kCommand1, Y(0), "---- 0000 PTCH 0005"},
      {"parameter", kCommand1, Y(0), "---- 0000 PTCH 0000"}}},
    {"WideningTakesTheRowsThenTheTable",
     Reach(),
     // L stays held while B widens: B alone would copy.
     {{kOpen + "RIGHT*2 B+L DOWN", "selected"}, {"L+B", "rows"}, {"L+B", "table"}},
     {{"selected", kCommand1, Y(0), "---- 0000 ---- 0000", "1111011110dddd01111"},
      {"selected", kCommand1, Y(1), "---- 0000 ---- 0000", "1111011110dddd01111"},
      {"rows", kCommand1, Y(0), "---- 0000 ---- 0000 ---- 0000", "dddd0dddd0dddd0dddd0dddd0dddd"},
      {"rows", kCommand1, Y(1), "----", "dddd"},
      {"rows", kCommand1, Y(2), "----", "1111"},
      {"table", kCommand1, Y(15), "----", "dddd"}}},
    {"ParametersChangeOneDigitAtATime",
     Reach(),
     {{kOpen + "RIGHT A+UP", "units"}, {"A+LEFT A+UP*2", "sixteens"}, {"A+DOWN*3", "wrapped"}},
     {{"units", kParam1, Y(0), "0001"},
      // The edited digit stands out in colour 1.
      {"sixteens", kParam1, Y(0), "0021", "ddbd"},
      {"wrapped", kParam1, Y(0), "FFF1"}}},
    {"AnUndoneChangeTakesTheCursorBackToItsCell",
     Reach(),
     {{kOpen + "DOWN RIGHT*3 A+UP DOWN*5 LEFT", "changed"}, {"L+LEFT", "undone"}},
     {{"changed", kParam2, Y(1), "0001"},
      {"undone", kParam2, Y(1), "0000", "dddb"},
      {"undone", kCommand1, Y(6), "----", "1111"}}},
    {"TheWayInDecidesTheWayOut",
     Reach([](fixtures::SongWriter& song, Project&) { song.Param(0, "table", 3); }),
     {{kFromInstrument, "second"},
      {"R+LEFT", "first"},
      {"R+RIGHT", "again"},
      {"B+L DOWN R+UP", "phrase"},
      {"R+DOWN R+UP", "back"}},
     {{"second", 0, 0, "Table 03"},
      {"second", 0, 6, "  TT", "cccd"},
      {"first", 0, 6, "  TT", "ccdc"},
      {"again", 0, 6, "  TT", "cccd"},
      // While selecting, R+UP leads to the phrase whichever way the view was entered.
      {"phrase", 0, 0, "Phrase 00"},
      {"back", 0, 0, "Phrase 00"}}},
};

class TableViewSession : public ::testing::TestWithParam<edit::Case> {};

} // namespace

TEST_P(TableViewSession, Shows) {
  edit::Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, TableViewSession, ::testing::ValuesIn(kCases), edit::CaseName);

TEST(TableViewScreens, ATableWithItsCursorOnAParameterMatchesItsCapture) {
  SessionRig session;
  session.SetGap(30);
  edit::MakeProject(session, "Edit", Reach([](fixtures::SongWriter& song, Project&) {
                      song.TableCommand(0, 0, 0, "VOLM", 0x20)
                          .TableCommand(0, 1, 1, "HOP ", 0x0100)
                          .TableCommand(0, 5, 2, "PTCH", 0x1080);
                    }),
                    edit::OneSample());
  edit::Keys(session, "DOWN A " + kOpen + "DOWN RIGHT*3 A+LEFT");
  session.Capture("table");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  const std::string text = session.Read("table.txt");
  ASSERT_FALSE(text.empty()) << session.Log();
  golden::Check("views/table.txt", text);
}

// The play markers of a running table, read where they stand while the phrase plays: a HOP
// at row 1 of pair 0 keeps its marker on the first two rows while the markers of pairs 1 and
// 2, without commands, walk down the table together. After the stop the markers stay.
TEST(TableViewScreens, EachPairHasItsOwnPlayMarker) {
  SessionRig session;
  session.SetGap(5);
  edit::MakeProject(session, "Edit", Reach([](fixtures::SongWriter& song, Project&) {
                      song.Param(0, "table", 0).TableCommand(0, 1, 0, "HOP ", 0x0000);
                    }),
                    edit::OneSample());
  edit::Keys(session, "DOWN A " + kFromInstrument + "START");
  session.Wait(400).Capture("early");
  session.Wait(100).Capture("middle");
  session.Wait(100).Capture("later");
  edit::Keys(session, "START");
  session.Wait(200).Capture("stopped");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  // The screen row of the marker in a column, -1 for none, -2 for several.
  auto marker = [&](const std::string& capture, int column) {
    int found = -1;
    const std::vector<std::string> screen = session.Screen(capture);
    for (int row = 0; row < 16; row++) {
      if (screen[static_cast<size_t>(Y(row))][static_cast<size_t>(column)] == '>') {
        found = found == -1 ? row : -2;
      }
    }
    return found;
  };
  std::vector<int> walked;
  for (const char* capture : {"early", "middle", "later"}) {
    SCOPED_TRACE(capture);
    const int first = marker(capture, kCommand1 - 1);
    const int second = marker(capture, kCommand2 - 1);
    EXPECT_TRUE(first == 0 || first == 1) << session.Read(std::string(capture) + ".txt");
    EXPECT_GE(second, 0);
    EXPECT_EQ(marker(capture, 29), second);
    walked.push_back(second);
  }
  // About five ticks apart, three captures do not all find them on one row.
  EXPECT_FALSE(walked[0] == walked[1] && walked[1] == walked[2])
      << "the markers of pairs 1 and 2 did not move";
  EXPECT_GE(marker("stopped", kCommand2 - 1), 0) << session.Read("stopped.txt");
  EXPECT_GE(marker("stopped", kCommand1 - 1), 0);
}
