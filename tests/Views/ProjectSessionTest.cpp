// The project view, the mixer and the groove editor as a user meets them: the real program
// played by scripts under the dummy drivers, its screens compared with golden text captures
// (tests/data/views, rewritten with VELMORA_UPDATE_GOLDEN=1), and what it saved or copied read
// back from disk through the model. Projects are built in code; the full and read-only places
// are small tmpfs mounts, so those cases need root and are skipped without it.
#include "Golden.h"
#include "ProjectFixtures.h"
#include "SessionRig.h"

#include "Model/Instruments/InstrumentBank.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Tables/Groove.h"
#include "Views/ProjectView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The last MIDI output the program lists.
#if defined(VELMORA_TEST_JACK)
constexpr const char* kLastDevice = "velmora:midi_out";
#else
constexpr const char* kLastDevice = "RS-97 Serial";
#endif

// The project every session opens: first in the listing after [..].
const std::string kProject = "mofu_A";

void CheckScreen(const SessionRig& session, const std::string& capture, const std::string& golden) {
  const std::string text = session.Read(capture + ".txt");
  ASSERT_FALSE(text.empty()) << "no capture " << capture << "\n" << session.Log();
  golden::Check("views/" + golden + ".txt", text);
}

// Rows top..bottom of a capture, one text.
std::string Rows(const SessionRig& session, const std::string& capture, int top, int bottom) {
  const std::vector<std::string> screen = session.Screen(capture);
  std::string text;
  for (int row = top; row <= bottom && row < static_cast<int>(screen.size()); row++) {
    text += screen[static_cast<size_t>(row)] + "\n";
  }
  return text;
}

using SongBuilder = std::function<void(fixtures::SongWriter&)>;

// A project folder under the root, written by the model as the program writes it: the
// samples, then the song, then "mofusav.dat".
void WriteProject(const std::string& folder, const std::vector<fixtures::SampleFile>& samples,
                  const SongBuilder& song = nullptr) {
  ASSERT_TRUE(fixtures::WriteProjectFolder(folder, samples));
  std::unique_ptr<Project> project = fixtures::OpenProject(folder);
  ASSERT_NE(project, nullptr);
  if (song) {
    fixtures::SongWriter writer(*project);
    song(writer);
  }
  ASSERT_TRUE(PersistencyService::GetInstance()->Save().Succeeded());
  fixtures::CloseProject(project);
}

fixtures::SampleFile Sample(const std::string& name, int frames = 2000) {
  fixtures::SampleFile file;
  file.name = name;
  file.samples = fixtures::Saw(frames, 100);
  return file;
}

// One note of instrument 0 at the start of the song, on channel 0.
void OneNote(fixtures::SongWriter& song) {
  song.Cell(0, 0, 0).ChainRow(0, 0, 0).Step(0, 0, 60, 0);
}

// Opens the first project of the root and goes up to the project view, focus on "tempo".
SessionRig& OpenProjectView(SessionRig& session) {
  return session.Tap("DOWN").Tap("A").Chord("RSHOULDER", "UP");
}

// A small tmpfs mounted at a folder of the root for one test; unmounted when it ends.
class Mount {
public:
  Mount(const std::string& path, const std::string& size) : path_(path) {
    if (geteuid() != 0) {
      why_ = "mounting a tmpfs needs root";
      return;
    }
    std::string command = "mkdir -p '" + path + "' && mount -t tmpfs -o size=" + size + " tmpfs '" +
                          path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
      why_ = "could not mount a tmpfs (no mount permission here)";
      return;
    }
    mounted_ = true;
  }
  ~Mount() {
    if (mounted_) {
      std::string command = "umount '" + path_ + "'";
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  // Writes a file that takes every block left.
  void Fill() const {
    std::ofstream filler(path_ + "/filler", std::ios::binary);
    std::string block(1024, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      filler.flush();
    }
  }
  bool ReadOnly() const {
    std::string command = "mount -o remount,ro '" + path_ + "'";
    return std::system(command.c_str()) == 0;
  }

private:
  std::string path_;
  bool mounted_ = false;
  std::string why_;
};

} // namespace

// The fields of the view: each step edits its variable by the field's steps and stops at the
// ends of its range; what the screen shows is what "Save Song" then writes.
TEST(ProjectSessionTest, TheFieldsEditTheProjectWithinTheirRangesAndSaveSongWritesThem) {
  SessionRig session;
  WriteProject(session.Root() + "/" + kProject, {});
  struct Case {
    const char* held; // held while the key is tapped, or none
    const char* key;
    int times;
    int row;
    std::string shown; // the field's text on its row, from column 10
  };
  const Case cases[] = {
    {"A", "UP", 1, 4, "tempo: 148 [94]  "},
    {"A", "RIGHT", 2, 4, "tempo: 150 [96]  "},
    {"A", "UP", 26, 4, "tempo: 400 [190]  "},
    {"A", "DOWN", 35, 4, "tempo: 60 [3c]  "},
    {"A", "LEFT", 1, 4, "tempo: 60 [3c]  "},
    {"A", "UP", 6, 4, "tempo: 120 [78]  "},
    {nullptr, "DOWN", 1, 5, "master: 100"},
    {"A", "DOWN", 10, 5, "master: 10"},
    {"A", "UP", 20, 5, "master: 200"},
    {"A", "LEFT", 5, 5, "master: 195"},
    {nullptr, "DOWN", 1, 6, "transpose:  00"},
    {"A", "UP", 1, 6, "transpose:  12"},
    {"A", "UP", 4, 6, "transpose:  48"},
    {"A", "DOWN", 5, 6, "transpose: -12"},
    {"A", "DOWN", 4, 6, "transpose: -48"},
    {"A", "RIGHT", 3, 6, "transpose: -45"},
    // The project was written where no MIDI device was listed: none, shown as "(null)".
    // The program lists the serial output, then (built with JACK) the JACK output by its
    // port name, and one step past the last device is none again.
    {nullptr, "DOWN", 6, 15, "MIDI: (null)"},
    {"A", "RIGHT", 1, 15, "MIDI: RS-97 Serial"},
#if defined(VELMORA_TEST_JACK)
    {"A", "RIGHT", 1, 15, "MIDI: velmora:midi_out"},
#endif
    {"A", "RIGHT", 1, 15, "MIDI: (null)"},
    {"A", "RIGHT", 1, 15, "MIDI: (null)"},
    {"A", "LEFT", 1, 15, "MIDI: " + std::string(kLastDevice)},
  };
  OpenProjectView(session).Capture("view");
  int step = 0;
  for (const Case& c : cases) {
    if (c.held != nullptr) {
      session.SetGap(5).Press(c.held).Tap(c.key, c.times).Release(c.held).SetGap(60);
    } else {
      session.Tap(c.key, c.times);
    }
    session.Capture("step" + std::to_string(step++));
  }
  // From the MIDI field up to "Save Song".
  session.Tap("UP", 2).Tap("A").Capture("saved").Tap("DOWN").Capture("after");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");

  CheckScreen(session, "view", "project-view");
  step = 0;
  for (const Case& c : cases) {
    const std::string capture = "step" + std::to_string(step++);
    const std::vector<std::string> screen = session.Screen(capture);
    ASSERT_EQ(screen.size(), 30u) << capture << "\n" << session.Log();
    const std::string shown = c.shown;
    EXPECT_EQ(screen[static_cast<size_t>(c.row)].substr(10, shown.size() + 1), shown + " ")
        << capture << ": " << (c.held != nullptr ? c.held : "") << "+" << c.key << " x" << c.times;
  }
  // A save that succeeds says so, until the next key.
  EXPECT_EQ(session.Screen("saved")[ProjectView::kStatusRow].substr(10, 11), "Song saved ");
  EXPECT_EQ(session.Screen("after")[ProjectView::kStatusRow], std::string(40, ' '));

  std::unique_ptr<Project> saved = fixtures::OpenProject(session.Root() + "/" + kProject);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->GetTempo(), 120);
  EXPECT_EQ(saved->GetMasterVolume(), 195);
  EXPECT_EQ(saved->GetTranspose(), -45);
  fixtures::CloseProject(saved);
}

// B on the tempo taps it: the tempo follows the last intervals from the second tap on, a
// pause of 2 s or more (30 bpm or slower) starts the taps again without touching the tempo.
// B+LEFT and B+RIGHT nudge the playing tempo for a moment and leave the setting as it is.
// The taps are timed on the script's clock, so the intervals are exactly the script's.
TEST(ProjectSessionTest, TapTempoFollowsTheTapsAndTheNudgeLeavesTheSetting) {
  SessionRig session;
  WriteProject(session.Root() + "/" + kProject, {});
  OpenProjectView(session);
  struct Case {
    int interval;       // from the previous press of B, ms
    const char* nudges; // directions tapped while B is held ("RRRL"), or none
    int tempo;          // measured from the taps; 0 where the tempo stays as it was
  };
  const Case cases[] = {
      {500, nullptr, 0}, // the first tap only starts the count
      {500, nullptr, 120},
      {500, nullptr, 120},
      {300, nullptr, 150}, // the last two intervals: 800 ms for two beats
      // 2000 ms after the last tap (30 bpm): this press starts the taps again, and the
      // nudges while B is held leave the tempo as it is.
      {2000, "RRRL", 0},
      {700, nullptr, 85}, // measured from the press that started again
  };
  // What the script has played since the last press of B.
  int since = 0;
  int step = 0;
  for (const Case& c : cases) {
    session.Wait(c.interval - since - 60).Press("B");
    since = 0;
    for (const char* d = c.nudges; d != nullptr && *d != 0; d++) {
      session.Tap(*d == 'R' ? "RIGHT" : "LEFT");
      since += 120;
    }
    session.Release("B").Capture("tap" + std::to_string(step++));
    since += 60 + 100;
  }
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  int before = 138;
  step = 0;
  for (const Case& c : cases) {
    const std::string capture = "tap" + std::to_string(step++);
    const std::vector<std::string> screen = session.Screen(capture);
    ASSERT_EQ(screen.size(), 30u) << capture << "\n" << session.Log();
    int shown = 0;
    unsigned hex = 0;
    ASSERT_EQ(std::sscanf(screen[4].c_str() + 10, "tempo: %d [%x]", &shown, &hex), 2)
        << capture << ": " << screen[4];
    EXPECT_EQ(static_cast<int>(hex), shown) << capture;
    if (c.tempo == 0) {
      EXPECT_EQ(shown, before) << capture;
    } else {
      EXPECT_EQ(shown, c.tempo) << capture;
    }
    before = shown;
  }
}

// "Save Song" onto a place that takes no save: the message box says why, the save file
// there stays the previous one and no temporary file is left beside it.
TEST(ProjectSessionTest, SaveSongOntoAFullOrReadOnlyPlaceSaysWhyAndKeepsThePreviousSave) {
  struct Case {
    const char* place;
    bool full; // else read-only
    const char* why;
  };
  const Case cases[] = {
      {"full", true, "(device full?)"},
      {"read-only", false, "Could not write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    SessionRig session;
    const std::string folder = session.Root() + "/" + kProject;
    Mount mount(folder, "256k");
    if (!mount.Mounted()) {
      GTEST_SKIP() << mount.Why();
    }
    WriteProject(folder, {});
    const std::string previous = SessionRig::ReadPath(folder + "/mofusav.dat");
    ASSERT_FALSE(previous.empty());
    if (c.full) {
      mount.Fill();
    } else {
      ASSERT_TRUE(mount.ReadOnly());
    }
    // DOWN to "Save Song", A; A closes the box.
    OpenProjectView(session).Tap("DOWN", 6).Tap("A").Capture("failed").Tap("A").Capture("back");
    ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");

    const std::string box = Rows(session, "failed", 6, 16);
    EXPECT_NE(box.find("Song not saved:"), std::string::npos) << box;
    EXPECT_NE(box.find("Ok"), std::string::npos) << box;
    std::string flat;
    for (char ch : box) {
      if (ch != '\n' && ch != ' ') {
        flat += ch;
      }
    }
    std::string why;
    for (char ch : std::string(c.why)) {
      if (ch != ' ') {
        why += ch;
      }
    }
    EXPECT_NE(flat.find(why), std::string::npos) << box;
    EXPECT_NE(session.Log().find("[*ERROR*] Save Song: "), std::string::npos) << session.Log();
    // Closed, the box leaves the view as it was, with no status line.
    const std::vector<std::string> back = session.Screen("back");
    ASSERT_EQ(back.size(), 30u);
    EXPECT_EQ(back[12].substr(10, 10), "Save Song ");
    EXPECT_EQ(back[ProjectView::kStatusRow], std::string(40, ' '));

    EXPECT_EQ(SessionRig::ReadPath(folder + "/mofusav.dat"), previous);
    std::vector<std::string> expected = {"mofusav.dat", "samples"};
    if (c.full) {
      expected.insert(expected.begin(), "filler");
    }
    EXPECT_EQ(session.List(kProject), expected);
  }
}

// "Save Song As": the project is saved in place, the name dialog asks for the copy's name
// ("B", spelled), and the copy - the save file and every file of the samples folder - opens.
// A name that is taken, a folder that cannot be made and a copy that does not fit are told in
// a message box; nothing is written into or over what was there, a copy that fails half way is
// taken back, and the project stays open.
TEST(ProjectSessionTest, SaveSongAsCopiesIntoANewFolderOnlyAndTellsEveryFailure) {
  struct Case {
    const char* name;
    // Prepares the root (a tmpfs when small is set) before the project is written.
    std::function<void(SessionRig&)> before;
    bool small;
    const char* told;   // the message box's text, or none when the copy opens
    const char* logged; // the start of the log line that says why, with the copy's folder
  };
  const Case cases[] = {
      {"new name", nullptr, false, nullptr, nullptr},
      {"existing folder",
       [](SessionRig& s) {
         s.MakeDir("mofu_B/samples");
         s.WriteFile("mofu_B/mofusav.dat", "theirs");
       },
       false, "mofu_B exists already", "[ProjectView] Dst Dir '"},
      {"folder that cannot be made",
       [](SessionRig& s) { ASSERT_EQ(symlink("nowhere", (s.Root() + "/mofu_B").c_str()), 0); },
       false, "Could not create the folder mofu_B", "[ProjectView] Failed to create dir '"},
      {"copy that does not fit", nullptr, true, "Could not copy the sample",
       "[*ERROR*] Failed to copy the sample '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRig session;
    std::unique_ptr<Mount> mount;
    if (c.small) {
      mount = std::make_unique<Mount>(session.Root(), "1m");
      if (!mount->Mounted()) {
        std::cout << "[ SKIPPED  ] " << c.name << ": " << mount->Why() << "\n";
        continue;
      }
    }
    if (c.before) {
      c.before(session);
    }
    const std::string source = session.Root() + "/" + kProject;
    // The sample takes more than half of the small root: a second one cannot fit.
    WriteProject(source, {Sample("a.wav", c.small ? 300000 : 2000)}, OneNote);
    session.WriteFile(kProject + "/samples/notes.txt", "kept with the samples");
    const std::vector<std::string> rootBefore = session.List();
    const std::string theirs = c.before ? session.Read("root/mofu_B/mofusav.dat") : "";

    // Tempo up by one, then DOWN to "Save Song As"; in the name dialog A puts "A" and A+UP
    // makes it "B"; DOWN, RIGHT to "Ok".
    OpenProjectView(session)
        .Chord("A", "RIGHT")
        .Tap("DOWN", 7)
        .Tap("A")
        .Capture("name")
        .Tap("A")
        .Chord("A", "UP")
        .Tap("DOWN")
        .Tap("RIGHT")
        .Tap("A")
        .Capture("done")
        .Tap("A")
        .Capture("after");
    ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
    const std::string log = session.Log();
    CheckScreen(session, "name", "save-as-name");
    const std::string copy = session.Root() + "/mofu_B";

    // The project was saved in place first, whatever became of the copy.
    std::unique_ptr<Project> saved = fixtures::OpenProject(source);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetTempo(), 139);
    fixtures::CloseProject(saved);

    if (c.told == nullptr) {
      EXPECT_EQ(session.Screen("done")[0].substr(0, 14), "Song - mofu_B ") << log;
      EXPECT_NE(log.find("[LoadProject] " + copy), std::string::npos) << log;
      EXPECT_EQ(session.List("mofu_B"), (std::vector<std::string>{"mofusav.dat", "samples"}));
      EXPECT_EQ(session.List("mofu_B/samples"), (std::vector<std::string>{"a.wav", "notes.txt"}));
      EXPECT_EQ(session.Read("root/mofu_B/mofusav.dat"), session.Read("root/mofu_A/mofusav.dat"));
      EXPECT_EQ(session.Read("root/mofu_B/samples/a.wav"),
                session.Read("root/mofu_A/samples/a.wav"));
      EXPECT_EQ(session.Read("root/mofu_B/samples/notes.txt"), "kept with the samples");
      continue;
    }
    const std::string box = Rows(session, "done", 6, 14);
    EXPECT_NE(box.find(c.told), std::string::npos) << box << log;
    const size_t logged = log.find(c.logged);
    ASSERT_NE(logged, std::string::npos) << log;
    EXPECT_NE(log.substr(logged, log.find('\n', logged) - logged).find(copy), std::string::npos)
        << log;
    EXPECT_EQ(log.find("[LoadProject] " + copy), std::string::npos) << log;
    // The box closes onto the project view of the project still open.
    EXPECT_EQ(session.Screen("after")[13].substr(10, 13), "Save Song As ");
    EXPECT_EQ(session.List(), rootBefore);
    if (c.before) {
      EXPECT_EQ(session.Read("root/mofu_B/mofusav.dat"), theirs);
    }
  }
}

// "Compact Instruments" asks whether unused samples go from the disk too. Either way the
// instruments that no phrase plays are reset; with "Yes" the samples no instrument then names
// leave the pool and the samples folder, with "No" every file stays. "Save Song" afterwards
// writes what the compacting left.
TEST(ProjectSessionTest, CompactInstrumentsResetsUnusedInstrumentsAndDeletesSamplesOnYesOnly) {
  struct Case {
    const char* answer;
    std::vector<std::string> samples; // the pool and the samples folder afterwards
  };
  const Case cases[] = {
      {"No", {"a.wav", "b.wav", "c.wav"}},
      {"Yes", {"a.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SessionRig session;
    const std::string folder = session.Root() + "/" + kProject;
    // A new project gives instrument n sample n: a.wav to 00, which the song plays, b.wav to
    // 01, changed but played by no phrase, c.wav to 02.
    WriteProject(folder, {Sample("a.wav"), Sample("b.wav"), Sample("c.wav")},
                 [](fixtures::SongWriter& song) {
                   OneNote(song);
                   song.Param(0, "volume", 99).Param(1, "volume", 77);
                 });
    {
      std::unique_ptr<Project> before = fixtures::OpenProject(folder);
      ASSERT_NE(before, nullptr);
      I_Instrument* one = before->GetInstrumentBank()->GetInstrument(1);
      ASSERT_EQ(std::string(one->FindVariable("volume")->GetString()), "77");
      ASSERT_EQ(std::string(one->FindVariable("sample")->GetString()), "b.wav");
      fixtures::CloseProject(before);
    }
    OpenProjectView(session).Tap("DOWN", 4).Tap("A").Capture("asked");
    if (std::string(c.answer) == "Yes") {
      session.Tap("LEFT");
    }
    // A on the answer; DOWN to "Save Song", A.
    session.Tap("A").Capture("compacted").Tap("DOWN", 3).Tap("A");
    ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
    CheckScreen(session, "asked", "compact-instruments-asked");
    EXPECT_EQ(session.Screen("compacted")[9].substr(10, 20), "Compact Instruments ");

    EXPECT_EQ(session.List(kProject + "/samples"), c.samples);
    std::unique_ptr<Project> saved = fixtures::OpenProject(folder);
    ASSERT_NE(saved, nullptr);
    SamplePool* pool = SamplePool::GetInstance();
    std::vector<std::string> pooled;
    for (int i = 0; i < pool->GetNameListSize(); i++) {
      pooled.push_back(pool->GetNameList()[i]);
    }
    EXPECT_EQ(pooled, c.samples);
    InstrumentBank* bank = saved->GetInstrumentBank();
    auto text = [&](int instrument, const char* name) {
      Variable* variable = bank->GetInstrument(instrument)->FindVariable(name);
      return variable != nullptr ? std::string(variable->GetString()) : std::string("none");
    };
    const std::string untouched = text(0x10, "volume");
    EXPECT_EQ(text(0, "volume"), "99");
    EXPECT_EQ(text(0, "sample"), "a.wav");
    EXPECT_EQ(text(1, "volume"), untouched);
    EXPECT_EQ(text(1, "sample"), text(0x10, "sample"));
    EXPECT_EQ(text(2, "sample"), text(0x10, "sample"));
    fixtures::CloseProject(saved);
  }
}

// "Compact Sequencer" empties, at once and without a question, the chains no song cell names
// and the phrases no remaining chain names, whatever they hold.
TEST(ProjectSessionTest, CompactSequencerEmptiesTheChainsAndPhrasesTheSongDoesNotReach) {
  SessionRig session;
  const std::string folder = session.Root() + "/" + kProject;
  WriteProject(folder, {Sample("a.wav")}, [](fixtures::SongWriter& song) {
    OneNote(song);
    // Chain 20 holds phrase 21 but no song cell names it; phrase 22 is in no chain.
    song.ChainRow(0x20, 0, 0x21, 5).Step(0x21, 0, 62, 0).Step(0x22, 3, 64, 0);
  });
  {
    std::unique_ptr<Project> before = fixtures::OpenProject(folder);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->GetSong()->chain->data[0x20 * STEPS_PER_BLOCK], 0x21);
    ASSERT_EQ(before->GetSong()->phrase->note[0x22 * STEPS_PER_BLOCK + 3], 64);
    fixtures::CloseProject(before);
  }
  // DOWN to "Compact Sequencer", A; DOWN to "Save Song", A.
  OpenProjectView(session).Tap("DOWN", 3).Tap("A").Capture("compacted").Tap("DOWN", 3).Tap("A");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  // No message box: the view as it was, the action focused.
  const std::vector<std::string> compacted = session.Screen("compacted");
  ASSERT_EQ(compacted.size(), 30u) << session.Log();
  EXPECT_EQ(compacted[8].substr(10, 18), "Compact Sequencer ");
  EXPECT_EQ(compacted[10], std::string(40, ' '));

  std::unique_ptr<Project> saved = fixtures::OpenProject(folder);
  ASSERT_NE(saved, nullptr);
  const Song* song = saved->GetSong();
  const int step = STEPS_PER_BLOCK;
  EXPECT_EQ(song->chain->data[0], 0x00);
  EXPECT_EQ(song->phrase->note[0], 60);
  EXPECT_EQ(song->chain->data[0x20 * step], EMPTY_VALUE);
  EXPECT_EQ(song->chain->transpose[0x20 * step], 0);
  EXPECT_EQ(song->phrase->note[0x21 * step], EMPTY_VALUE);
  EXPECT_EQ(song->phrase->note[0x22 * step + 3], EMPTY_VALUE);
  EXPECT_EQ(song->phrase->instr[0x22 * step + 3], EMPTY_VALUE);
  fixtures::CloseProject(saved);
}

// With unsaved changes (the tempo raised by one), "Load Song" and "Exit" ask first and say so:
// "No" leaves everything as it was, "Yes" closes the project back to the selection, or ends
// the program.
TEST(ProjectSessionTest, LoadSongAndExitAskFirstAndActOnYesOnly) {
  struct Case {
    const char* name;
    int down; // from "tempo" to the action
    const char* asked;
    bool yes;
  };
  const Case cases[] = {
      {"Load Song, No", 5, "load-song-asked", false},
      {"Load Song, Yes", 5, "load-song-asked", true},
      {"Exit, No", 9, "exit-asked", false},
      {"Exit, Yes", 9, "exit-asked", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRig session;
    WriteProject(session.Root() + "/" + kProject, {});
    OpenProjectView(session).Chord("A", "RIGHT").Tap("DOWN", c.down).Tap("A").Capture("asked");
    if (c.yes) {
      session.Tap("LEFT");
    }
    session.Tap("A").Capture("answered");
    ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
    CheckScreen(session, "asked", c.asked);
    const std::string log = session.Log();
    const bool exit = c.down == 9;
    if (!c.yes) {
      const std::vector<std::string> answered = session.Screen("answered");
      ASSERT_EQ(answered.size(), 30u) << log;
      EXPECT_EQ(answered[0].substr(0, 10), "Project - ");
      EXPECT_EQ(answered[exit ? 17 : 11].substr(10, 10), exit ? "Exit      " : "Load Song ");
      EXPECT_EQ(log.find("PostQuitMessage"), log.rfind("PostQuitMessage")) << log;
    } else if (exit) {
      // The program ended before the capture, with one quit.
      EXPECT_EQ(session.Read("answered.txt"), "");
      EXPECT_NE(log.find("[EVENT] SDEM:PostQuitMessage()"), std::string::npos) << log;
    } else {
      // The selection is back, listing the project.
      const std::vector<std::string> answered = session.Screen("answered");
      ASSERT_EQ(answered.size(), 30u) << log;
      EXPECT_EQ(answered[3].substr(0, 9), "     [..]");
      EXPECT_EQ(answered[4].substr(0, 8), "      A ");
      EXPECT_EQ(answered[24], "          Load     New    Exit          ");
    }
  }
}

// Without unsaved changes (none made, or a change taken back) nothing is asked: "Load Song"
// brings the selection back and "Exit" ends the program at once.
TEST(ProjectSessionTest, WithoutUnsavedChangesLoadSongAndExitDoNotAsk) {
  struct Case {
    const char* name;
    const char* change; // keys before the action, leaving nothing unsaved
    int down;
  };
  const Case cases[] = {
      {"Load Song", "", 5},
      {"Load Song after an undo", "A+RIGHT L+LEFT", 5},
      {"Exit", "", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRig session;
    WriteProject(session.Root() + "/" + kProject, {});
    OpenProjectView(session);
    std::istringstream keys(c.change);
    for (std::string chord; keys >> chord;) {
      const size_t plus = chord.find('+');
      session.Chord(chord.substr(0, plus) == "L" ? "LSHOULDER" : chord.substr(0, plus),
                    chord.substr(plus + 1));
    }
    session.Tap("DOWN", c.down).Tap("A").Capture("answered");
    ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
    const std::string log = session.Log();
    if (c.down == 9) {
      EXPECT_EQ(session.Read("answered.txt"), "");
      EXPECT_NE(log.find("[EVENT] SDEM:PostQuitMessage()"), std::string::npos) << log;
    } else {
      const std::vector<std::string> answered = session.Screen("answered");
      ASSERT_EQ(answered.size(), 30u) << log;
      EXPECT_EQ(answered[24], "          Load     New    Exit          ")
          << session.Read("answered.txt");
    }
  }
}

// While the song plays, the actions that would replace, save or copy it, and "Exit", are
// refused with a message box; START in the project view plays and stops the song.
TEST(ProjectSessionTest, WhilePlayingLoadSaveSaveAsAndExitAreRefused) {
  SessionRig session;
  WriteProject(session.Root() + "/" + kProject, {Sample("a.wav")}, OneNote);
  struct Case {
    int down; // from "tempo" to the action
    const char* told;
  };
  const Case cases[] = {
      {5, "Not while playing"},
      {6, "Not while playing"},
      {7, "Not while playing"},
      {9, "Duh ! Not while playing"},
  };
  OpenProjectView(session).Tap("START");
  int step = 0;
  for (const Case& c : cases) {
    // Down to the action, A, the box captured, A closes it, on down round to "tempo".
    session.Tap("DOWN", c.down)
        .Tap("A")
        .Capture("told" + std::to_string(step++))
        .Tap("A")
        .Tap("DOWN", 11 - c.down);
  }
  // Stopped, with the tempo changed, UP past "Restore Save" to "Exit".
  session.Tap("START").Chord("A", "RIGHT").Tap("UP", 2).Tap("A").Capture("stopped");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");
  step = 0;
  for (const Case& c : cases) {
    const std::string capture = "told" + std::to_string(step++);
    const std::string box = Rows(session, capture, 6, 14);
    EXPECT_NE(box.find(std::string("  ") + c.told + "  "), std::string::npos)
        << capture << "\n"
        << box << session.Log();
  }
  CheckScreen(session, "told3", "exit-while-playing");
  // Stopped, "Exit" asks instead.
  EXPECT_NE(Rows(session, "stopped", 6, 14).find("Quit and lose unsaved changes ?"),
            std::string::npos);
  // Nothing was saved or copied.
  EXPECT_EQ(session.List(), std::vector<std::string>{kProject});
  EXPECT_EQ(session.Log().find("LoadProject", session.Log().find("LoadProject") + 1),
            std::string::npos);
}

// The mixer, from the song view with R+DOWN: each channel's bus with the mixer channel
// highlighted (LEFT and RIGHT move it, stopping at 0 and 7), and while the song plays the
// status column: the clip indicator, the buffer level and the play time. R+UP goes back.
TEST(ProjectSessionTest, TheMixerShowsTheBusesMovesItsChannelAndShowsTheStatusWhilePlaying) {
  SessionRig session;
  WriteProject(session.Root() + "/" + kProject, {Sample("a.wav")}, OneNote);
  struct Case {
    const char* key;
    int times;
    int channel; // highlighted afterwards
  };
  const Case cases[] = {{"LEFT", 1, 0}, {"RIGHT", 3, 3}, {"RIGHT", 9, 7}, {"LEFT", 2, 5}};
  session.Tap("DOWN").Tap("A").Chord("RSHOULDER", "DOWN").Capture("mixer");
  int step = 0;
  for (const Case& c : cases) {
    session.Tap(c.key, c.times).Capture("channel" + std::to_string(step++));
  }
  session.Tap("START").Capture("playing").Tap("START").Chord("RSHOULDER", "UP").Capture("song");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");

  CheckScreen(session, "mixer", "mixer-view");
  step = 0;
  for (const Case& c : cases) {
    const std::string capture = "channel" + std::to_string(step++);
    std::istringstream lines(session.Read(capture + ".txt"));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) {
      all.push_back(line);
    }
    ASSERT_EQ(all.size(), 60u) << capture;
    std::string expected;
    for (int channel = 0; channel < 8; channel++) {
      expected += channel == c.channel ? "dd0" : "110";
    }
    EXPECT_EQ(all[30 + 4].substr(10, 24), expected) << capture;
    EXPECT_EQ(all[4].substr(10, 24), "00 01 02 03 04 05 06 07 ") << capture;
  }
  const std::vector<std::string> playing = session.Screen("playing");
  ASSERT_EQ(playing.size(), 30u);
  EXPECT_EQ(playing[4].substr(35), "---- ") << session.Read("playing.txt");
  int level = -1;
  int minutes = -1;
  int seconds = -1;
  EXPECT_EQ(std::sscanf(playing[5].c_str() + 35, "%3d%%", &level), 1) << playing[5];
  EXPECT_GE(level, 0);
  EXPECT_LE(level, 100);
  EXPECT_EQ(std::sscanf(playing[6].c_str() + 35, "%2d:%2d", &minutes, &seconds), 2) << playing[6];
  EXPECT_EQ(minutes, 0);
  EXPECT_GE(seconds, 0);
  EXPECT_LE(seconds, 2);
  // The note display: channel 0 played C 3 of instrument 00, the other channels nothing.
  EXPECT_EQ(playing[27].substr(10, 24), "C                       ") << session.Read("playing.txt");
  EXPECT_EQ(playing[28].substr(10, 24), " 3                      ");
  EXPECT_EQ(playing[29].substr(10, 24), "00                      ");
  EXPECT_EQ(session.Screen("song")[0].substr(0, 14), "Song - mofu_A ");
}

// The groove editor, from the phrase view with R+UP: the cursor wraps, A with a direction
// steps a value within 1-15 (an empty step gives 15), A alone fills an empty step with 1, B+A
// empties it, B with a direction moves to another groove, wrapping at 32. The marker shows
// where the song cursor's channel stands. R+DOWN goes back; what was edited is what the
// project then saves.
TEST(ProjectSessionTest, TheGrooveEditorEditsStepsAndMovesBetweenGrooves) {
  SessionRig session;
  WriteProject(session.Root() + "/" + kProject, {Sample("a.wav")}, OneNote);
  struct Case {
    const char* held; // held while the key is tapped, or none
    const char* key;
    int times;
    int cursor;        // the step shown inverted afterwards
    const char* title; // row 0
    std::string steps; // the 16 steps, two characters each
  };
  const std::string untouched = "0606" + std::string(28, '-');
  const Case cases[] = {
      {nullptr, "UP", 1, 15, "Groove: 00", "0606----------------------------"},
      // RIGHT held first, then A: no A alone on the empty step.
      {"RIGHT", "A", 1, 15, "Groove: 00", "0606--------------------------0F"},
      {"A", "UP", 1, 15, "Groove: 00", "0606--------------------------0F"},
      {nullptr, "DOWN", 1, 0, "Groove: 00", "0606--------------------------0F"},
      {"A", "LEFT", 6, 0, "Groove: 00", "0106--------------------------0F"},
      {"A", "DOWN", 1, 0, "Groove: 00", "0106--------------------------0F"},
      {nullptr, "DOWN", 1, 1, "Groove: 00", "0106--------------------------0F"},
      {"B", "A", 1, 1, "Groove: 00", "01----------------------------0F"},
      {nullptr, "A", 1, 1, "Groove: 00", "0101--------------------------0F"},
      {"B", "RIGHT", 5, 1, "Groove: 05", untouched},
      {"B", "DOWN", 1, 1, "Groove: 15", untouched},
      {"B", "UP", 1, 1, "Groove: 05", untouched},
      {"B", "LEFT", 6, 1, "Groove: 1f", untouched},
      {"B", "RIGHT", 1, 1, "Groove: 00", "0101--------------------------0F"},
  };
  // Song, R+RIGHT to the chain, R+RIGHT to the phrase, R+UP to the groove.
  session.Tap("DOWN")
      .Tap("A")
      .Chord("RSHOULDER", "RIGHT")
      .Chord("RSHOULDER", "RIGHT")
      .Chord("RSHOULDER", "UP")
      .Capture("groove");
  int step = 0;
  for (const Case& c : cases) {
    if (c.held != nullptr) {
      session.Press(c.held).Tap(c.key, c.times).Release(c.held);
    } else {
      session.Tap(c.key, c.times);
    }
    session.Capture("groove" + std::to_string(step++));
  }
  // Playing, the marker follows the channel through the groove's two steps.
  session.Tap("START").Capture("playing").Tap("START");
  // Back to the phrase, the chain, the song, up to the project view; "Save Song".
  session.Chord("RSHOULDER", "DOWN")
      .Capture("phrase")
      .Chord("RSHOULDER", "LEFT")
      .Chord("RSHOULDER", "LEFT")
      .Chord("RSHOULDER", "UP")
      .Tap("DOWN", 6)
      .Tap("A");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");

  CheckScreen(session, "groove", "groove-view");
  step = 0;
  for (const Case& c : cases) {
    const std::string capture = "groove" + std::to_string(step++);
    std::istringstream lines(session.Read(capture + ".txt"));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) {
      all.push_back(line);
    }
    ASSERT_EQ(all.size(), 60u) << capture << "\n" << session.Log();
    EXPECT_EQ(all[0].substr(0, 11), std::string(c.title) + " ") << capture;
    std::string steps;
    std::string inverted;
    for (int row = 4; row < 20; row++) {
      steps += all[static_cast<size_t>(row)].substr(10, 2);
      if (all[static_cast<size_t>(30 + row)].substr(10, 2) == "bb") {
        inverted += std::to_string(row - 4);
      }
    }
    EXPECT_EQ(steps, c.steps) << capture;
    EXPECT_EQ(inverted, std::to_string(c.cursor)) << capture;
    // The channel stands on groove 00, step 0: the marker shows on groove 00 only.
    const bool shown = std::string(c.title) == "Groove: 00";
    EXPECT_EQ(all[4].substr(9, 1), shown ? ">" : " ") << capture;
  }
  const std::vector<std::string> playing = session.Screen("playing");
  ASSERT_EQ(playing.size(), 30u);
  std::string markers;
  for (int row = 4; row < 20; row++) {
    markers += playing[static_cast<size_t>(row)][9];
  }
  EXPECT_TRUE(markers == ">" + std::string(15, ' ') || markers == " >" + std::string(14, ' '))
      << "[" << markers << "]";
  EXPECT_EQ(session.Screen("phrase")[0].substr(0, 10), "Phrase 00 ");

  std::unique_ptr<Project> saved = fixtures::OpenProject(session.Root() + "/" + kProject);
  ASSERT_NE(saved, nullptr);
  const unsigned char* groove = Groove::GetInstance()->GetGroove(0);
  EXPECT_EQ(std::vector<int>(groove, groove + 16),
            (std::vector<int>{1, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                              15}));
  fixtures::CloseProject(saved);
}
