// The instrument view as a musician meets it: the real program played by scripts under the
// dummy drivers on projects written in code (song cell, chain row and phrase step 00 lead
// there through the phrase view), its captures read at the fields each case is about. One
// session, one CTest entry per case; the two kinds of instrument also as golden captures.
#include "EditRig.h"
#include "Golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kField = 10;
// From the song view to the instrument of phrase 00's first step.
const std::string kOpen = "R+RIGHT R+RIGHT R+RIGHT ";

// Song cell 0 holds chain 0, whose row 0 holds phrase 0, whose first step plays the
// instrument. The save file keeps the parameters of instruments that have a sample.
edit::SongSetup Reach(int instrument, const edit::SongSetup& more = nullptr) {
  return [instrument, more](fixtures::SongWriter& song, Project& project) {
    song.Cell(0, 0, 0).ChainRow(0, 0, 0).Step(0, 0, 60, instrument);
    if (more) {
      more(song, project);
    }
  };
}

// Two samples of different lengths: 0x1000 and 0x3E8 frames.
std::vector<fixtures::SampleFile> TwoSamples() {
  return {fixtures::SampleFile{"a_long.wav", fixtures::Saw(0x1000, 100), 1, 44100, 16},
          fixtures::SampleFile{"b_short.wav", fixtures::Square(1000, 50), 1, 44100, 16}};
}

const edit::Case kCases[] = {
    {"BDownOnASampleInstrumentShowsTheMidiInstrumentWithItsFiveFields",
     Reach(5),
     {{kOpen, "sample"}, {"B+DOWN", "midi"}, {"B+UP", "back"}, {"B+LEFT*6", "wrapped"}},
     {{"sample", 0, 0, "Instrument 05"},
      {"midi", 0, 0, "Instrument 85"},
      // MIDI instrument 85 sends on channel 6 (5 shown from 1).
      {"midi", kField, 4, "channel: 06 "},
      {"midi", kField, 5, "volume: FF "},
      {"midi", kField, 6, "length: 00 "},
      {"midi", kField, 7, "                "},
      {"midi", kField, 8, "automation: false "},
      {"midi", kField, 9, "table: -- "},
      {"midi", kField, 10, "             "},
      {"back", 0, 0, "Instrument 05"},
      {"back", kField, 4, "sample: (null)"},
      // 05 - 6 wraps at 144 to 8F.
      {"wrapped", 0, 0, "Instrument 8F"}}},
    {"ATwiceOnTableAllocatesTheFirstEmptyTable",
     Reach(1,
           [](fixtures::SongWriter& song, Project&) { song.TableCommand(0, 0, 0, "VOLM", 0x10); }),
     // UP from "sample" wraps to the last field, "table".
     {{kOpen + "UP A A", "allocated"}, {"A A", "again"}},
     // Table 00 holds data: 01 is the first empty one, then 02.
     {{"allocated", kField, 29, "table: 01", "ddddddddd"}, {"again", kField, 29, "table: 02"}}},
    {"ANewSampleRebuildsTheFieldsAndKeepsTheFocusOnSample",
     Reach(0, [](fixtures::SongWriter& song, Project&) { song.Param(0, "sample", "a_long.wav"); }),
     {{kOpen, "first"},
      {"A+RIGHT", "chosen"},
      // The most significant digit of "start", as far up as it goes.
      {"DOWN*16 A+LEFT*6 A+UP*3", "start"}},
     {{"first", kField, 4, "sample: a_long.wav"},
      {"first", kField, 26, "loop end: 0001000"},
      {"chosen", kField, 4, "sample: b_short.wav", "ddddddddddddddddddd"},
      {"chosen", kField, 26, "loop end: 00003E8"},
      // The range of "start" follows the new sample: 0 to 3E7.
      {"start", kField, 24, "start: 00003E7"}},
     TwoSamples()},
    {"ASampleChosenWhileTheInstrumentPlaysShowsAtItsNextNote",
     Reach(0,
           [](fixtures::SongWriter& song, Project&) {
             song.Param(0, "sample", "a_long.wav").Step(0, 4, 62, 0).Step(0, 8, 64, 0);
           }),
     // The change waits for the instrument's next note, which the render thread starts.
     {{kOpen + "START A+RIGHT", "chosen"}, {"~1200", "later"}},
     {{"chosen", kField, 4, "sample: b_short.wav"},
      {"later", kField, 4, "sample: b_short.wav"},
      {"later", kField, 26, "loop end: 00003E8"}},
     TwoSamples()},
    {"BAOnSamplePurgesTheInstrument",
     Reach(2,
           [](fixtures::SongWriter& song, Project&) {
             song.Param(2, "sample", 0)
                 .Param(2, "volume", 0x20)
                 .Param(2, "table", 3)
                 .Param(2, "loopmode", 1);
           }),
     {{kOpen, "before"}, {"B+A", "purged"}},
     {{"before", kField, 6, "volume: 32 [20]"},
      {"before", kField, 22, "loop mode: loop"},
      {"before", kField, 29, "table: 03"},
      {"purged", kField, 4, "sample: (null)"},
      {"purged", kField, 6, "volume: 128 [80]"},
      {"purged", kField, 22, "loop mode: none"},
      {"purged", kField, 29, "table: --"}}},
    {"BAOnTableTurnsItOffAndBLThenLAClonesIt",
     Reach(1,
           [](fixtures::SongWriter& song, Project&) {
             song.Param(1, "sample", 0).Param(1, "table", 2).TableCommand(2, 3, 1, "PTCH", 0x0102);
           }),
     // L stays held from B+L to A.
     {{kOpen + "UP B+L+A", "cloned"},
      {"R+DOWN", "copy"},
      {"R+UP B+A", "off"},
      // From off, A+RIGHT gives the first table.
      {"A+RIGHT", "on"}},
     // Tables 00 and 01 are empty and unused: the copy is 00.
     {{"cloned", kField, 29, "table: 00"},
      {"copy", 0, 0, "Table 00"},
      {"copy", 20, 7, "PTCH 0102"},
      {"off", kField, 29, "table: --"},
      {"on", kField, 29, "table: 00"}}},
    {"RDownShowsTheInstrumentsTableAndRUpComesBack",
     Reach(3, [](fixtures::SongWriter& song,
                 Project&) { song.Param(3, "sample", 0).Param(3, "table", 0x12); }),
     {{kOpen + "R+DOWN", "table"}, {"R+UP", "instrument"}, {"R+LEFT", "phrase"}},
     {{"table", 0, 0, "Table 12"},
      // The view map marks the table entered from the instrument.
      {"table", 0, 6, "  TT", "cccd"},
      {"instrument", 0, 0, "Instrument 03"},
      {"phrase", 0, 0, "Phrase 00"}}},
    {"AMissingSampleIsShownByItsName",
     Reach(0, [](fixtures::SongWriter& song, Project&) { song.Param(0, "sample", "gone.wav"); }),
     {{kOpen, "missing"}},
     {{"missing", kField, 4, "sample: gone.wav (missing)"}},
     {fixtures::SampleFile{"gone.wav", fixtures::Saw(100, 10), 1, 44100, 16},
      fixtures::SampleFile{"kept.wav", fixtures::Saw(100, 10), 1, 44100, 16}},
     [](SessionRig& session) {
       std::remove((session.Root() + "/mofu_Edit/samples/gone.wav").c_str());
     }},
    {"AnInstrumentReplacedByACloneInThePhraseViewIsShownAnew",
     Reach(1,
           [](fixtures::SongWriter& song, Project&) {
             song.Param(0, "volume", 0x44).Step(0, 1, 62, 0);
           }),
     // Instrument 01 is shown, then the phrase view clones 00 into it, the first empty slot.
     {{kOpen, "empty"}, {"R+LEFT DOWN RIGHT B+L+A R+RIGHT", "clone"}},
     {{"empty", kField, 4, "sample: (null)"},
      {"clone", 0, 0, "Instrument 01"},
      {"clone", kField, 4, "sample: saw.wav"},
      {"clone", kField, 6, "volume: 68 [44]"}}},
    {"ATwiceOnSampleWithoutALibrarySaysSo",
     Reach(0),
     {{kOpen + "A A", "refused"}, {"A", "closed"}},
     {{"refused", 7, 9, "Can't access the samplelib"}, {"closed", kField, 4, "sample: saw.wav"}}},
};

class InstrumentViewSession : public ::testing::TestWithParam<edit::Case> {};

} // namespace

TEST_P(InstrumentViewSession, Shows) {
  edit::Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, InstrumentViewSession, ::testing::ValuesIn(kCases), edit::CaseName);

// Every field of both kinds, with their colours.
TEST(InstrumentViewScreens, SampleAndMidiInstrumentsMatchTheirCaptures) {
  SessionRig session;
  session.SetGap(30);
  edit::MakeProject(
      session, "Edit",
      Reach(0, [](fixtures::SongWriter& song,
                  Project&) { song.Param(0, "sample", "a_long.wav").Param(0, "table", 4); }),
      TwoSamples());
  edit::Keys(session, "DOWN A " + kOpen + "DOWN*5");
  session.Capture("sample");
  edit::Keys(session, "B+LEFT");
  session.Capture("midi");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  for (const char* capture : {"sample", "midi"}) {
    const std::string text = session.Read(std::string(capture) + ".txt");
    ASSERT_FALSE(text.empty()) << session.Log();
    golden::Check(std::string("views/instrument-") + capture + ".txt", text);
  }
}
