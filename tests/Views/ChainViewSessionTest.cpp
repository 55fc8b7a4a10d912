// The chain view as a musician meets it: the real program played by scripts under the dummy
// drivers on projects written in code (the song view's first cell leads to the chain), its
// captures read at the cells each case is about. One session, one CTest entry per case.
#include "EditRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The screen row of a chain row; the phrase column is at 10, the transposition at 13.
constexpr int Y(int row) {
  return 4 + row;
}
constexpr int kPhrase = 10;

// Chain c row r holds phrase c × 16 + r, for every phrase below the count.
void UsePhrases(fixtures::SongWriter& song, int count) {
  for (int phrase = 0; phrase < count; phrase++) {
    song.ChainRow(phrase / 16, phrase % 16, phrase);
  }
}

const edit::Case kCases[] = {
    {"PhraseCellsClampAndTranspositionsWrap",
     [](fixtures::SongWriter& song, Project&) {
       song.Cell(0, 0, 0).ChainRow(0, 3, 0xF5).ChainRow(0, 4, 0xFF, 0xF8);
     },
     {{"R+RIGHT A+RIGHT DOWN A+LEFT DOWN A+DOWN DOWN A+UP RIGHT A+LEFT DOWN A+UP", "edited"}},
     // Empty cells count as 0; F5 clamps at FE; transposition 00 wraps to FF and F8 + 12 to
     // 04; A on the transposition of a row without a phrase puts the last phrase there.
     {{"edited", kPhrase, Y(0), "01"},
      {"edited", kPhrase, Y(1), "00"},
      {"edited", kPhrase, Y(2), "00"},
      {"edited", kPhrase, Y(3), "FE FF"},
      {"edited", kPhrase, Y(4), "FE 04"}}},
    {"AllocationTakesTheLastFreePhrase",
     [](fixtures::SongWriter& song, Project&) {
       UsePhrases(song, 0xFE);
       song.Cell(0, 0, 15);
     },
     {{"R+RIGHT DOWN*14 A A", "allocated"}},
     {{"allocated", kPhrase, Y(14), "FE"}}},
    {"AllocationWithNoFreePhraseKeepsTheCell",
     [](fixtures::SongWriter& song, Project&) {
       UsePhrases(song, 0xFF);
       song.Cell(0, 0, 15);
     },
     // Row 15 of chain 15 is the one empty row: A puts the last phrase (00), A again finds
     // nothing free.
     {{"R+RIGHT DOWN*15 A A", "full"}},
     {{"full", kPhrase, Y(15), "00"}}},
    {"CloneCopiesThePhraseAndKeepsTheTransposition",
     [](fixtures::SongWriter& song, Project&) {
       song.Cell(0, 0, 0).ChainRow(0, 0, 3, 5).Step(3, 0, 60, 1).Command(3, 1, 1, "VOLM", 0x1234);
     },
     {{"R+RIGHT B+L+A", "cloned"}, {"R+RIGHT", "copy"}},
     {{"cloned", kPhrase, Y(0), "00 05"},
      {"copy", 0, 0, "Phrase 00"},
      {"copy", 10, Y(0), "C  3I01"},
      {"copy", 28, Y(1), "VOLM 1234"}}},
    {"PasteOverwritesAndStopsAtTheLastRow",
     [](fixtures::SongWriter& song, Project&) {
       song.Cell(0, 0, 0).ChainRow(0, 0, 1).ChainRow(0, 1, 2).ChainRow(0, 2, 3).ChainRow(0, 3, 4);
     },
     {{"R+RIGHT B+L DOWN*3 B DOWN*14 A+L", "pasted"}},
     {{"pasted", kPhrase, Y(13), "--"},
      {"pasted", kPhrase, Y(14), "01"},
      {"pasted", kPhrase, Y(15), "02", "dd"},
      {"pasted", kPhrase, Y(0), "01"}}},
    {"ATranspositionClipboardPastesTranspositionsOnly",
     [](fixtures::SongWriter& song, Project&) {
       song.Cell(0, 0, 0)
           .ChainRow(0, 0, 1, 3)
           .ChainRow(0, 1, 2, 4)
           .ChainRow(0, 5, 7)
           .ChainRow(0, 6, 8);
     },
     {{"R+RIGHT RIGHT B+L DOWN B LEFT DOWN*5 A+L", "pasted"}},
     {{"pasted", kPhrase, Y(5), "07 03"}, {"pasted", kPhrase, Y(6), "08 04"}}},
    {"WideningTakesBothColumnsThenEveryRow",
     [](fixtures::SongWriter& song, Project&) {
       song.Cell(0, 0, 0).ChainRow(0, 0, 1, 3).ChainRow(0, 15, 2, 4).ChainRow(0, 7, 5, 6);
     },
     // B+L at row 7, L+B widens to both columns, L+B again to rows 0-15; A+L cuts them all.
     {{"R+RIGHT DOWN*7 B+L L+B L+B A+L", "cut"}},
     {{"cut", kPhrase, Y(0), "-- 00"},
      {"cut", kPhrase, Y(7), "-- 00"},
      {"cut", kPhrase, Y(15), "-- 00"}}},
    {"QuickCutTakesOneCell",
     [](fixtures::SongWriter& song, Project&) {
       song.Cell(0, 0, 0).ChainRow(0, 0, 1, 3).ChainRow(0, 1, 2, 4);
     },
     {{"R+RIGHT RIGHT B+A LEFT DOWN B+A", "cut"}},
     {{"cut", kPhrase, Y(0), "01 00"}, {"cut", kPhrase, Y(1), "-- 04"}}},
    {"BWithADirectionMovesToNeighbouringChainsOnly",
     [](fixtures::SongWriter& song, Project&) {
       song.Cell(1, 0, 1).Cell(2, 0, 2).Cell(2, 1, 0x0A).ChainRow(1, 0, 0);
     },
     {{"DOWN R+RIGHT B+UP", "above"},
      {"B+DOWN", "below"},
      {"B+RIGHT", "beside"},
      {"B+RIGHT", "empty"},
      {"R+LEFT", "song"}},
     // Song row 0 is empty: nothing moves. Chain 0a's title is in lower case.
     {{"above", 0, 0, "Chain 01 "},
      {"below", 0, 0, "Chain 02 "},
      {"beside", 0, 0, "Chain 0a "},
      {"empty", 0, 0, "Chain 0a "},
      {"song", 13, 6, "0A", "dd"}}},
    {"StartPlaysTheChainOnTheCursorsChannelAlone",
     [](fixtures::SongWriter& song, Project&) {
       song.Param(0, "sample", 0);
       for (int channel = 0; channel < 2; channel++) {
         song.Cell(0, channel, channel).ChainRow(channel, 0, channel).Step(channel, 0, 60, 0);
       }
     },
     // Channel 0's chain plays and is marked on row 0; channel 1, beside it in the song row,
     // stays silent.
     {{"R+RIGHT START ~600", "playing"}, {"START ~300", "stopped"}},
     {{"playing", 9, Y(0), ">"},
      {"playing", 10, 27, "C  "},
      {"playing", 13, 27, "   "},
      {"stopped", 9, Y(0), " "}}},
    {"RRightOnARowWithoutAPhraseStays",
     [](fixtures::SongWriter& song, Project&) { song.Cell(0, 0, 0).ChainRow(0, 0, 6); },
     {{"R+RIGHT DOWN R+RIGHT", "stayed"}, {"UP R+RIGHT", "phrase"}},
     {{"stayed", 0, 0, "Chain 00 "}, {"phrase", 0, 0, "Phrase 06 "}}},
};

class ChainViewSession : public ::testing::TestWithParam<edit::Case> {};

} // namespace

TEST_P(ChainViewSession, Shows) {
  edit::Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainViewSession, ::testing::ValuesIn(kCases), edit::CaseName);
