// The song view as a musician meets it: the real program played by scripts under the dummy
// drivers on projects written in code, its captures read at the cells each case is about.
// Each case of the table is a session of its own (one CTest entry each).
#include "EditRig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// What a capture shows at a cell: text, and optionally the colour marks of the same cells.
struct Shown {
  std::string capture;
  int x;
  int y;
  std::string text;
  std::string colors = "";
};

struct SongCase {
  const char* name;
  edit::SongSetup setup;
  // Keys, then a capture named after the step: {"keys", "capture"} pairs.
  std::vector<std::pair<std::string, std::string>> steps;
  std::vector<Shown> shown;
};

// The screen row of song row r while the view shows rows from offset on, and the column of a
// channel's cell.
constexpr int Y(int screenRow) {
  return 4 + screenRow;
}
constexpr int X(int channel) {
  return 10 + 3 * channel;
}
// The last screen: song rows 234-255.
constexpr int End(int songRow) {
  return Y(songRow - 234);
}

const SongCase kCases[] = {
    {"ADirectionOnEmptyCells",
     nullptr,
     {{"A+RIGHT DOWN A+LEFT DOWN", "cells"}},
     // A puts the last chain (00), RIGHT makes it 01; on the next row A puts 01, LEFT 00.
     {{"cells", X(0), Y(0), "01"}, {"cells", X(0), Y(1), "00", "77"}}},
    {"AUpClampsAtFE",
     [](fixtures::SongWriter& song, Project&) { song.Cell(0, 0, 0xF5); },
     {{"A+UP DOWN", "clamped"}},
     {{"clamped", X(0), Y(0), "FE", "66"}}},
    {"CutPullsTheRestOfTheChannelUp",
     [](fixtures::SongWriter& song, Project&) {
       for (int row = 0; row < 256; row++) {
         song.Cell(row, 3, row & 0x7F);
       }
       song.Cell(5, 2, 0x42);
     },
     {{"RIGHT*3 DOWN*4 B+L DOWN A+L", "cut"}, {"B+DOWN*11", "end"}},
     {{"cut", X(3), Y(4), "06"},
      {"cut", X(3), Y(5), "07"},
      {"cut", X(2), Y(5), "42"},
      // The cursor is back where the selection began.
      {"cut", X(3), Y(4), "06", "dd"},
      {"end", X(3), End(253), "7F"},
      {"end", X(3), End(254), "--"},
      {"end", X(3), End(255), "--"}}},
    {"PasteAtTheEndIsClipped",
     [](fixtures::SongWriter& song, Project&) {
       song.Cell(0, 0, 1).Cell(1, 0, 2).Cell(2, 0, 3).Cell(253, 0, 0x0D);
     },
     {{"B+L DOWN*2 B B+DOWN*11 DOWN*20 A+L", "pasted"}},
     {{"pasted", X(0), End(253), "0D"},
      {"pasted", X(0), End(254), "01"},
      {"pasted", X(0), End(255), "02"}}},
    {"CutAtTheEndEmptiesTheLastRow",
     [](fixtures::SongWriter& song, Project&) {
       song.Cell(253, 0, 0x10).Cell(254, 0, 0x11).Cell(255, 0, 0x12);
     },
     {{"B+DOWN*11 DOWN*20 B+A", "cut"}},
     {{"cut", X(0), End(253), "10"}, {"cut", X(0), End(254), "12"}, {"cut", X(0), End(255), "--"}}},
    {"JumpBlockGoesToTheNeighbouringBlocks",
     [](fixtures::SongWriter& song, Project&) {
       for (int row : {10, 11, 12, 40, 41}) {
         song.Cell(row, 0, 1);
       }
     },
     {{"DOWN*11 L+DOWN", "down"}, {"L+UP", "up"}},
     // Row 40 is off the screen: it comes to screen row 4; row 10, above the screen, too.
     {{"down", 7, Y(4), "28"},
      {"down", X(0), Y(4), "01", "dd"},
      {"up", 7, Y(4), "0A"},
      {"up", X(0), Y(4), "01", "dd"}}},
    {"BRightSwitchesBetweenSongAndLive",
     nullptr,
     {{"B+RIGHT", "live"}, {"B+LEFT", "song"}},
     {{"live", 0, 0, "Live - mofu_Edit "}, {"song", 0, 0, "Song - mofu_Edit "}}},
    {"AllocationTakesTheLastFreeChain",
     [](fixtures::SongWriter& song, Project&) {
       for (int chain = 0; chain < 0xFE; chain++) {
         song.ChainRow(chain, 0, 0);
       }
     },
     {{"A A DOWN", "allocated"}},
     {{"allocated", X(0), Y(0), "FE", "66"}}},
    {"AllocationWithNoFreeChainKeepsTheCell",
     [](fixtures::SongWriter& song, Project&) {
       for (int chain = 0; chain < 0xFF; chain++) {
         song.ChainRow(chain, 0, 0);
       }
     },
     {{"A A DOWN", "full"}},
     {{"full", X(0), Y(0), "00", "77"}}},
    {"CloneGivesTheCellANewChain",
     [](fixtures::SongWriter& song, Project&) {
       song.Cell(0, 0, 5).ChainRow(5, 0, 3, 2).ChainRow(0, 0, 7);
     },
     {{"B+L+A DOWN", "cloned"}},
     // Chains 0 and 5 are used: the copy is chain 1.
     {{"cloned", X(0), Y(0), "01"}}},
};

// The case's name in test listings.
void PrintTo(const SongCase& c, std::ostream* out) {
  *out << c.name;
}

class SongViewSession : public ::testing::TestWithParam<SongCase> {};

} // namespace

TEST_P(SongViewSession, Shows) {
  const SongCase& c = GetParam();
  SessionRig session;
  session.SetGap(30);
  edit::MakeProject(session, "Edit", c.setup);
  // The one project of the root is the second entry.
  edit::Keys(session, "DOWN A");
  for (const auto& step : c.steps) {
    edit::Keys(session, step.first);
    session.Capture(step.second);
  }
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  for (const Shown& shown : c.shown) {
    SCOPED_TRACE(shown.capture + " at " + std::to_string(shown.x) + "," + std::to_string(shown.y));
    EXPECT_EQ(
        edit::Text(session, shown.capture, shown.x, shown.y, static_cast<int>(shown.text.size())),
        shown.text)
        << session.Read(shown.capture + ".txt");
    if (!shown.colors.empty()) {
      EXPECT_EQ(edit::Colors(session, shown.capture, shown.x, shown.y,
                             static_cast<int>(shown.colors.size())),
                shown.colors);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SongViewSession, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SongCase>& info) {
                           return std::string(info.param.name);
                         });
