// The phrase view as a musician meets it: the real program played by scripts under the dummy
// drivers on projects written in code (song cell, chain row and phrase 00 lead there), its
// captures read at the cells each case is about. One session, one CTest entry per case.
#include "EditRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The screen row of a step, and the columns of note, instrument, command 1, parameter 1,
// command 2 and parameter 2.
constexpr int Y(int step) {
  return 4 + step;
}
constexpr int kNote = 10;
constexpr int kInstrument = 14;
constexpr int kCommand1 = 18;
constexpr int kParam1 = 23;
// From the song view to phrase 00 through chain 00.
const std::string kOpen = "R+RIGHT R+RIGHT ";

// Song cell 0 holds chain 0, whose row 0 holds phrase 0.
void Reach(fixtures::SongWriter& song) {
  song.Cell(0, 0, 0).ChainRow(0, 0, 0);
}

// Nothing but the way there.
void ReachOnly(fixtures::SongWriter& song, Project&) {
  Reach(song);
}

const edit::Case kCases[] = {
    {"NotesAndInstrumentsWrap",
     [](fixtures::SongWriter& song, Project&) {
       Reach(song);
       song.Step(0, 0, 115, 0x8F).Step(0, 1, 0, 0);
     },
     {{kOpen + "A+UP RIGHT A+RIGHT DOWN LEFT A+LEFT", "wrapped"}},
     // 115 + 12 is 7 (G, octave -2); instrument 8F + 1 is 00; note 0 - 1 is 119 (B 7).
     {{"wrapped", kNote, Y(0), "G -2I00"}, {"wrapped", kNote, Y(1), "B  7I00"}}},
    {"AOnAnEmptyNotePutsTheLastNoteAndInstrument",
     [](fixtures::SongWriter& song, Project&) {
       Reach(song);
       song.Step(0, 1, 0xFF, 3);
     },
     {{kOpen + "DOWN RIGHT A LEFT UP A", "put"}},
     {{"put", kNote, Y(0), "C  3I03"}, {"put", 12, 0, "I03: "}}},
    {"StepsCrossIntoTheNeighbouringPhrasesOfTheChain",
     [](fixtures::SongWriter& song, Project&) {
       Reach(song);
       song.ChainRow(0, 1, 1).Step(1, 0, 62, 0);
     },
     {{kOpen + "DOWN*16", "next"}, {"DOWN*16", "last"}, {"UP*16", "back"}},
     {{"next", 0, 0, "Phrase 01"},
      {"next", kNote, Y(0), "D  3", "dddd"},
      // Chain row 2 is empty: the cursor stays on step 15.
      {"last", 0, 0, "Phrase 01"},
      {"last", kNote, Y(15), "----", "dddd"},
      {"back", 0, 0, "Phrase 00"},
      {"back", kNote, Y(15), "----", "dddd"}}},
    {"PasteWrapsInsideThePhrase",
     [](fixtures::SongWriter& song, Project&) {
       Reach(song);
       for (int step = 0; step < 4; step++) {
         song.Step(0, step, 60 + step, 1);
       }
     },
     {{kOpen + "B+L DOWN*3 B DOWN*14 A+L", "pasted"}},
     {{"pasted", kNote, Y(14), "C  3"},
      {"pasted", kNote, Y(15), "C# 3"},
      {"pasted", kNote, Y(0), "D  3"},
      {"pasted", kNote, Y(1), "D# 3"},
      {"pasted", kNote, Y(2), "D  3", "dddd"}}},
    {"QuickCutTakesAPairFromItsLeftCellAndOneCellElsewhere",
     [](fixtures::SongWriter& song, Project&) {
       Reach(song);
       song.Command(0, 0, 0, "VOLM", 0x1234).Command(0, 0, 1, "TABL", 0x0005);
     },
     {{kOpen + "RIGHT*2 B+A RIGHT*3 B+A", "cut"}},
     {{"cut", kCommand1, Y(0), "---- 0000 TABL 0000"}}},
    // The project's one sample (edit::Run) given to the first slots.
    {"InstrumentAllocationWithEverySlotUsedKeepsTheStep",
     [](fixtures::SongWriter& song, Project&) {
       Reach(song);
       for (int instrument = 0; instrument < 128; instrument++) {
         song.Param(instrument, "sample", 0);
       }
     },
     {{kOpen + "RIGHT A A", "full"}},
     {{"full", kInstrument, Y(0), "I00"}}},
    {"InstrumentAllocationTakesTheNextEmptySlot",
     [](fixtures::SongWriter& song, Project&) {
       Reach(song);
       for (int instrument = 0; instrument < 5; instrument++) {
         song.Param(instrument, "sample", 0);
       }
     },
     {{kOpen + "RIGHT A A", "allocated"}},
     {{"allocated", kInstrument, Y(0), "I05"}}},
    {"CommandsStepThroughTheTableWithTheirHelp",
     ReachOnly,
     {{kOpen + "RIGHT*2 A+RIGHT A+UP A+LEFT A+LEFT", "first"},
      {"DOWN A A+DOWN", "group"},
      {"RIGHT A+UP A+LEFT A+UP A+UP", "digits"}},
     // RIGHT from ---- gives ARPG, UP the next letter's first (CRSH), LEFT back and no
     // further; A on ---- puts the last command, DOWN the previous letter's first.
     {{"first", kCommand1, Y(0), "ARPG"},
      {"first", 10, 0, "ARPeGgio:abcd Cycle"},
      {"group", kCommand1, Y(1), "ARPG"},
      {"digits", kParam1, Y(1), "0021"}}},
    {"TableAndInstrumentJumps",
     [](fixtures::SongWriter& song, Project&) {
       Reach(song);
       song.Step(0, 0, 60, 3).Command(0, 0, 0, "TABL", 0x0085);
     },
     {{kOpen + "R+DOWN", "table"},
      {"R+UP DOWN R+DOWN", "last"},
      {"R+UP UP R+RIGHT", "instrument"},
      {"R+LEFT", "back"}},
     // The table is parameter & 7F; a step without TABL keeps the table shown last.
     {{"table", 0, 0, "Table 05"},
      {"last", 0, 0, "Table 05"},
      {"instrument", 0, 0, "Instrument 03"},
      {"back", 0, 0, "Phrase 00"}}},
    {"ASelectionTransposesNotesAndShiftsInstruments",
     [](fixtures::SongWriter& song, Project&) {
       Reach(song);
       song.Step(0, 0, 60, 1).Step(0, 1, 62, 2).Command(0, 0, 0, "VOLM", 0x10);
     },
     {{kOpen + "B+L DOWN RIGHT*2 A+UP A+RIGHT B", "changed"}},
     // UP and RIGHT on both columns: notes + 12 + 1, instruments + 16 + 1.
     {{"changed", kNote, Y(0), "C# 4I12 VOLM 0010"}, {"changed", kNote, Y(1), "D# 4I13"}}},
};

class PhraseViewSession : public ::testing::TestWithParam<edit::Case> {};

} // namespace

TEST_P(PhraseViewSession, Shows) {
  edit::Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, PhraseViewSession, ::testing::ValuesIn(kCases), edit::CaseName);
