// The song view as a musician meets it: the real program played by scripts under the dummy
// drivers on projects written in code, its captures read at the cells each case is about.
// Each case of the table is a session of its own (one CTest entry each).
#include "EditRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The screen row of a grid row shown on screen row n, and the column of a channel's cell.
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

const edit::Case kCases[] = {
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
    {"AWidenedSelectionCopiesEveryChannelAndPasteInsertsWhatFits",
     [](fixtures::SongWriter& song, Project&) {
       for (int channel = 0; channel < 8; channel++) {
         song.Cell(0, channel, channel).Cell(1, channel, 0x10 + channel).Cell(2, 7, 0x27);
       }
     },
     // From channel 2: B+L, DOWN selects two rows, L+B widens to the eight channels, B copies.
     {{"RIGHT*2 B+L DOWN L+B B DOWN*2 A+L", "pasted"}},
     // Pasted at channel 2 (the cursor is back where the selection began): six channels fit.
     {{"pasted", X(0), Y(1), "10 11 12 13 14 15 16 17"},
      {"pasted", X(0), Y(2), "-- -- 00 01 02 03 04 05"},
      {"pasted", X(0), Y(3), "-- -- 10 11 12 13 14 15"},
      // What stood at row 2 moved down by the two rows inserted.
      {"pasted", X(7), Y(4), "27"}}},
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
     {{"B+L+A DOWN", "cloned"}, {"UP R+RIGHT", "copy"}},
     // Chains 0 and 5 are used: the copy is chain 1, with the rows of chain 5.
     {{"cloned", X(0), Y(0), "01"},
      {"copy", 0, 0, "Chain 01"},
      {"copy", 10, Y(0), "03 02"},
      {"copy", 10, Y(1), "-- 00"}}},
};

class SongViewSession : public ::testing::TestWithParam<edit::Case> {};

} // namespace

TEST_P(SongViewSession, Shows) {
  edit::Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, SongViewSession, ::testing::ValuesIn(kCases), edit::CaseName);
