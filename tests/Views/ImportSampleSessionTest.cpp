// The sample import dialog as a musician meets it: the real program played by scripts under
// the dummy drivers, a sample library of generated WAV files in the root, the dialog opened
// from the instrument view with A twice on "sample". Its listing and browsing as cases; the
// imports, a refused file and the pre-listen (heard through SDL's disk audio driver) as
// sessions checked on disk.
#include "EditRig.h"
#include "Golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The dialog's first entry row and column on screen, and its button row.
constexpr int kEntryX = 7;
constexpr int Y(int row) {
  return 3 + row;
}
constexpr int kButtonRow = 19;
// From the song view to the instrument of phrase 00's first step, and into the dialog.
const std::string kOpen = "R+RIGHT R+RIGHT R+RIGHT A A ";

edit::SongSetup Reach(int instrument) {
  return [instrument](fixtures::SongWriter& song, Project&) {
    song.Cell(0, 0, 0).ChainRow(0, 0, 0).Step(0, 0, 60, instrument);
  };
}

std::vector<unsigned char> Wav(int frames, int period) {
  return fixtures::WavBytes(fixtures::Saw(frames, period), 1, 44100, 16);
}

// root/samplelib with folders drums and fx (and a hidden one), a.wav and b.wav, and files
// that are not listed: c.txt and a hidden WAV file.
void Library(SessionRig& session) {
  const std::string library = session.Root() + "/samplelib";
  ASSERT_TRUE(fixtures::MakeFolder(library));
  for (const char* folder : {"drums", "fx", ".cache"}) {
    ASSERT_TRUE(fixtures::MakeFolder(library + "/" + folder));
  }
  ASSERT_TRUE(fixtures::WriteFile(library + "/a.wav", Wav(500, 50)));
  ASSERT_TRUE(fixtures::WriteFile(library + "/b.wav", Wav(700, 70)));
  ASSERT_TRUE(fixtures::WriteFile(library + "/c.txt", {'t', 'e', 'x', 't'}));
  ASSERT_TRUE(fixtures::WriteFile(library + "/.d.wav", Wav(100, 10)));
  ASSERT_TRUE(fixtures::WriteFile(library + "/drums/kick.wav", Wav(300, 30)));
}

// A library of twenty files, e00.wav to e19.wav.
void LongLibrary(SessionRig& session) {
  const std::string library = session.Root() + "/samplelib";
  ASSERT_TRUE(fixtures::MakeFolder(library));
  for (int i = 0; i < 20; i++) {
    char name[16];
    std::snprintf(name, sizeof(name), "/e%02d.wav", i);
    ASSERT_TRUE(fixtures::WriteFile(library + name, Wav(100, 10)));
  }
}

const edit::Case kCases[] = {
    {"FoldersComeFirstThenWavFilesEachInByteOrder",
     Reach(1),
     {{kOpen, "listed"}},
     {{"listed", kEntryX, Y(0), "[..]", "dddd"},
      {"listed", kEntryX, Y(1), "[drums]", "1111111"},
      {"listed", kEntryX, Y(2), "[fx] "},
      {"listed", kEntryX, Y(3), "a.wav "},
      {"listed", kEntryX, Y(4), "b.wav "},
      {"listed", kEntryX, Y(5), "      "},
      {"listed", 10, kButtonRow, "Listen Import  Exit", "bbbbbb0111111001111"}},
     {},
     Library},
    {"GoingUpSelectsTheFolderJustLeftAndStopsAtTheLibrary",
     Reach(1),
     {{kOpen + "DOWN A", "drums"}, {"A", "up"}, {"UP A", "root"}},
     {{"drums", kEntryX, Y(0), "[..]", "dddd"},
      {"drums", kEntryX, Y(1), "kick.wav"},
      {"up", kEntryX, Y(1), "[drums]", "ddddddd"},
      {"up", kEntryX, Y(3), "a.wav"},
      // [..] at the library's folder: nothing happens.
      {"root", kEntryX, Y(0), "[..]", "dddd"},
      {"root", kEntryX, Y(1), "[drums]"}},
     {},
     Library},
    {"TheListJumpsAPageWhenTheSelectionPassesItsEnd",
     Reach(1),
     {{kOpen + "DOWN*14", "fifteenth"},
      {"DOWN", "sixteenth"},
      {"B+UP", "first"},
      {"B+DOWN*2", "last"}},
     // Entry 0 is [..]: entry 14 is e13.wav, on the last row.
     {{"fifteenth", kEntryX, Y(14), "e13.wav", "ddddddd"},
      {"sixteenth", kEntryX, Y(0), "e14.wav", "ddddddd"},
      {"sixteenth", kEntryX, Y(5), "e19.wav"},
      {"sixteenth", kEntryX, Y(6), "       "},
      {"first", kEntryX, Y(0), "[..]", "dddd"},
      {"first", kEntryX, Y(14), "e13.wav"},
      // B+DOWN stops at the last entry, which is on the page shown.
      {"last", kEntryX, Y(0), "e14.wav", "1111111"},
      {"last", kEntryX, Y(5), "e19.wav", "ddddddd"}},
     {},
     LongLibrary},
    {"WithoutAFileTheButtonsDoNothingButExit",
     Reach(1),
     {{kOpen + "DOWN*2 RIGHT A", "folder"}, {"RIGHT A", "closed"}},
     // Import on a folder enters it (fx is empty but for [..]).
     {{"folder", kEntryX, Y(0), "[..]", "dddd"},
      {"folder", kEntryX, Y(1), "       "},
      {"closed", 0, 0, "Instrument 01"},
      {"closed", 10, 4, "sample: (null)"}},
     {},
     Library},
};

class ImportSampleSession : public ::testing::TestWithParam<edit::Case> {};

} // namespace

TEST_P(ImportSampleSession, Shows) {
  edit::Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportSampleSession, ::testing::ValuesIn(kCases), edit::CaseName);

// Listening while moving, then two imports in a row: the first file goes to the empty
// instrument the dialog was opened on, the second to the next empty one; both are copied
// into the project's samples folder.
TEST(ImportSampleSessionTest, FilesImportedInARowFillConsecutiveEmptyInstruments) {
  SessionRig session;
  session.SetGap(5);
  edit::MakeProject(session, "Edit", Reach(1), edit::OneSample());
  Library(session);
  edit::Keys(session, "DOWN A " + kOpen);
  session.Capture("dialog");
  // A on a.wav with "Listen" plays it; DOWN while A is held moves on and plays b.wav.
  edit::Keys(session, "DOWN*3 A+DOWN");
  // a.wav, "Import"; b.wav, "Import"; "Exit".
  edit::Keys(session, "UP RIGHT A DOWN A RIGHT A");
  session.Capture("first");
  edit::Keys(session, "B+RIGHT");
  session.Capture("second");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  golden::Check("views/import-dialog.txt", session.Read("dialog.txt"));
  const std::string log = session.Log();
  const std::string library = session.Root() + "/samplelib";
  const size_t first = log.find("[-D-] Starting to stream " + library + "/a.wav");
  const size_t second = log.find("[-D-] Starting to stream " + library + "/b.wav", first);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_NE(second, std::string::npos) << log;
  EXPECT_EQ(edit::Text(session, "first", 0, 0, 13), "Instrument 01");
  EXPECT_EQ(edit::Text(session, "first", 10, 4, 14), "sample: a.wav ");
  EXPECT_EQ(edit::Text(session, "first", 10, 26, 17), "loop end: 00001F4");
  EXPECT_EQ(edit::Text(session, "second", 0, 0, 13), "Instrument 02");
  EXPECT_EQ(edit::Text(session, "second", 10, 4, 14), "sample: b.wav ");
  const std::string samples = session.Root() + "/mofu_Edit/samples";
  EXPECT_EQ(session.List("mofu_Edit/samples"),
            (std::vector<std::string>{"a.wav", "b.wav", "saw.wav"}));
  EXPECT_EQ(SessionRig::ReadPath(samples + "/a.wav"), SessionRig::ReadPath(session.Root() + "/samplelib/a.wav"));
}

// A compressed WAV file: listening to it and importing it are refused in a message box that
// names the file and the reason; nothing plays, and the project's folder and instrument stay
// as they were.
TEST(ImportSampleSessionTest, AFileTheReaderRefusesIsNamedWithItsReasonAndChangesNothing) {
  SessionRig session;
  session.SetGap(5);
  edit::MakeProject(session, "Edit", Reach(1), edit::OneSample());
  const std::string library = session.Root() + "/samplelib";
  ASSERT_TRUE(fixtures::MakeFolder(library));
  const std::string adpcm =
      SessionRig::ReadPath(std::string(std::getenv("VELMORA_TEST_DATA")) + "/wav/sox-ima-adpcm.wav");
  ASSERT_FALSE(adpcm.empty());
  std::ofstream(library + "/adpcm.wav", std::ios::binary) << adpcm;
  edit::Keys(session, "DOWN A " + kOpen + "DOWN A");
  session.Capture("listen");
  edit::Keys(session, "A RIGHT A");
  session.Capture("import");
  edit::Keys(session, "A RIGHT A");
  session.Capture("closed");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  golden::Check("views/import-refused.txt", session.Read("import.txt"));
  const std::string log = session.Log();
  EXPECT_NE(log.find("[*ERROR*] Failed to open streaming of " + library +
                     "/adpcm.wav: Unsupported compression (format 0x0011)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[*ERROR*] failed to import sample"), std::string::npos) << log;
  EXPECT_NE(session.Screen("listen")[8].find("Can't play adpcm.wav: Unsupported"),
            std::string::npos)
      << session.Read("listen.txt");
  EXPECT_EQ(edit::Text(session, "closed", 10, 4, 15), "sample: (null) ");
  EXPECT_EQ(session.List("mofu_Edit/samples"), std::vector<std::string>{"saw.wav"});
}
