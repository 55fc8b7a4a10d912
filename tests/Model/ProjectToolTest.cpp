// mofu-project run as a musician runs it: its report of the golden project (compared with
// the committed report, regenerated with VELMORA_UPDATE_GOLDEN=1), its re-save, and its
// one-line failures.
#include "ModelTestSupport.h"
#include "SoundFontFixtures.h"

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

using namespace ModelTest;

namespace {

// The environment variable takes precedence over the directory compiled into the test.
std::string DataDir() {
  const char* data = std::getenv("VELMORA_TEST_DATA");
  return data != nullptr ? data : VELMORA_TEST_DATA_DIR;
}

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the tool through the shell and waits for it, so both output files are complete when they
// are read. The arguments go in as they are, so callers put single quotes around paths. Each run
// overwrites the stdout and stderr files of the one before in the same dir.
ToolRun Tool(const std::string& arguments, const TempDir& dir) {
  std::string out = dir.Sub("stdout");
  std::string err = dir.Sub("stderr");
  std::string command = std::string("'") + MOFU_PROJECT_TOOL + "' " + arguments + " >'" + out +
                        "' 2>'" + err + "'";
  int status = std::system(command.c_str());
  // A tool ended by a signal has no exit code and is reported as -1, which matches none of the
  // expected codes.
  return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

// A listing of a folder's files with their content, to see that nothing changed.
std::string Snapshot(const std::string& folder) {
  // The listing lies beside the folder, because inside it find would pick it up as one of the
  // files. Relative paths and the sort make two snapshots of an unchanged folder equal.
  std::string listing = folder + ".listing";
  std::string command = "cd '" + folder + "' && find . -type f | sort | xargs md5sum > '" +
                        listing + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::string text = ReadFile(listing);
  std::remove(listing.c_str());
  return text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty, or the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

} // namespace

TEST(ProjectTool, InfoReportsTheGoldenProject) {
  TempDir dir;
  std::string folder = dir.Sub("mofu_golden");
  MakeDir(folder);
  // The tool works on a copy, and the trailing "/." copies the content of the golden folder rather
  // than the folder itself.
  ASSERT_EQ(std::system(("cp -r '" + DataDir() + "/model/golden/.' '" + folder + "'").c_str()), 0);
  std::string before = Snapshot(folder);
  ToolRun run = Tool("info '" + folder + "'", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Snapshot(folder), before);
  std::string report = run.out;
  // The temporary path differs from run to run, so it is replaced by a fixed word before the
  // report is compared or stored.
  ReplaceAll(report, folder, "GOLDEN");
  std::string golden = DataDir() + "/model/golden-info.json";
  const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
  // Only the value 1 rewrites the golden report. The comparison then matches by construction,
  // while the two searches after it still require version 130 and table ratio 2.
  if (update != nullptr && std::string(update) == "1") {
    WriteText(golden, report);
  }
  EXPECT_EQ(report, ReadFile(golden));
  EXPECT_NE(report.find("\"version\": 130"), std::string::npos);
  EXPECT_NE(report.find("\"tableRatio\": 2"), std::string::npos);
}

TEST(ProjectTool, ResaveWritesTheSaveFileElsewhere) {
  TempDir dir;
  std::string folder = dir.Sub("mofu_golden");
  MakeDir(folder);
  ASSERT_EQ(std::system(("cp -r '" + DataDir() + "/model/golden/.' '" + folder + "'").c_str()), 0);
  std::string before = Snapshot(folder);
  ToolRun run = Tool("resave '" + folder + "' '" + dir.Sub("copy.dat") + "'", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // Loading and saving again must give back the golden save file byte for byte.
  EXPECT_EQ(ReadFile(dir.Sub("copy.dat")), ReadFile(DataDir() + "/model/golden/mofusav.dat"));
  EXPECT_EQ(Snapshot(folder), before);
  // A target inside the project folder is refused, and the save file already there must stay
  // untouched.
  ToolRun inside = Tool("resave '" + folder + "' '" + folder + "/mofusav.dat'", dir);
  EXPECT_NE(inside.status, 0);
  EXPECT_EQ(Snapshot(folder), before);
}

TEST(ProjectTool, FailuresExitNonZeroWithOneLine) {
  TempDir dir;
  MakeDir(dir.Sub("broken"));
  WriteText(dir.Sub("broken/mofusav.dat"), "\x01\x02garbage");
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"info '" + dir.Sub("absent") + "'", "mofu-project: Project folder not found: "},
      {"info '" + dir.Sub("broken") + "'", "mofu-project: Could not read the save file "},
      {"resave '" + dir.Sub("broken") + "' '" + dir.Sub("out.dat") + "'",
       "mofu-project: Could not read the save file "},
  };
  for (const Case& c : cases) {
    ToolRun run = Tool(c.arguments, dir);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // error begins with the message; the path that follows varies.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_FALSE(FileExists(dir.Sub("out.dat")));
  // A missing or unknown command exits with 2, as opposed to 1 for a project that could not be
  // read.
  EXPECT_EQ(Tool("", dir).status, 2);
  EXPECT_EQ(Tool("frobnicate x", dir).status, 2);
}

TEST(ProjectTool, AFolderWithoutSaveFileIsANewProjectWithDefaultSamples) {
  TempDir dir;
  MakeDir(dir.Sub("new/samples"));
  WriteFile(dir.Sub("new/samples/one.wav"), SawWav(321));
  // The quotes in the name have to be escaped in the JSON report, and four bytes are too short for
  // a WAV header. Such a sample is listed with its reason while the tool still exits with 0.
  WriteText(dir.Sub("new/samples/bad \"q\".wav"), "RIFF");
  ToolRun run = Tool("info '" + dir.Sub("new") + "'", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"newProject\": true"), std::string::npos);
  EXPECT_NE(run.out.find("\"end\": 321"), std::string::npos);
  EXPECT_NE(run.out.find("\"file\": \"bad \\\"q\\\".wav\""), std::string::npos);
  EXPECT_NE(run.out.find("\"reason\": \"WAV header cut short\""), std::string::npos);
  EXPECT_FALSE(FileExists(dir.Sub("new/mofusav.dat")));
}

// A sample that does not reach the pool (deleted, unreadable, in a format the pool refuses,
// beyond the pool's 128 entries) leaves its instruments with their sample name and every
// parameter: the re-save is the intact project's, byte for byte, and the report shows the
// names as missing and lists the files that did not load.
TEST(ProjectTool, InstrumentsKeepTheirSamplesThatDoNotLoad) {
  const std::string golden = DataDir() + "/model/golden";
  const std::string demo = DataDir() + "/../../examples/mofu_demo";
  // The missing names are samples that instruments use but the pool will lack. Each failed entry
  // is "file: reason" and is split at the first colon and space further down.
  struct Case {
    const char* name;
    std::string project;
    std::vector<std::string> missing;
    // Spoils the samples folder; the failed entries the report then lists.
    std::string spoil;
    std::vector<std::string> failed;
  };
  std::string adding;
  // The names a000.wav to a127.wav sort ahead of hat8, kick and pad and take all 128 entries of
  // the pool. Each starts with a space so that the string can follow "for f in" directly.
  for (int i = 0; i < 128; i++) {
    char name[32];
    std::snprintf(name, sizeof(name), " a%03d.wav", i);
    adding += name;
  }
  // A deleted file leaves nothing in the folder to report, so its failed list is empty, whereas a
  // link to nowhere is still found there and fails on opening.
  const Case cases[] = {
      {"deleted", golden, {"kick.wav"}, "rm kick.wav", {}},
      {"unreadable",
       golden,
       {"kick.wav"},
       "rm kick.wav && ln -s nowhere kick.wav",
       {"kick.wav: Could not open file"}},
      {"refused",
       golden,
       {"pad.wav"},
       "cp '" + DataDir() + "/wav/ffmpeg-six.wav' pad.wav",
       {"pad.wav: Unsupported channel count 6"}},
      {"beyond the pool",
       golden,
       {"hat8.wav", "kick.wav", "pad.wav"},
       "for f in" + adding + "; do cp kick.wav $f; done",
       {std::string("hat8.wav: ") + kPoolFull, std::string("kick.wav: ") + kPoolFull,
        std::string("pad.wav: ") + kPoolFull}},
      {"the demo, one deleted", demo, {"05_break.wav"}, "rm 05_break.wav", {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string folder = dir.Sub("mofu_case");
    MakeDir(folder);
    ASSERT_EQ(std::system(("cp -r '" + c.project + "/.' '" + folder + "'").c_str()), 0);
    // The re-save of the unspoiled copy is the reference for this case, taken before the samples
    // folder is changed.
    ToolRun intact = Tool("resave '" + folder + "' '" + dir.Sub("intact.dat") + "'", dir);
    ASSERT_EQ(intact.status, 0) << c.name << ": " << intact.err;
    const std::string saved = ReadFile(dir.Sub("intact.dat"));
    ASSERT_EQ(std::system(("cd '" + folder + "/samples' && " + c.spoil).c_str()), 0) << c.name;

    ToolRun resave = Tool("resave '" + folder + "' '" + dir.Sub("spoiled.dat") + "'", dir);
    ASSERT_EQ(resave.status, 0) << c.name << ": " << resave.err;
    EXPECT_EQ(ReadFile(dir.Sub("spoiled.dat")), saved) << c.name;

    ToolRun info = Tool("info '" + folder + "'", dir);
    ASSERT_EQ(info.status, 0) << c.name << ": " << info.err;
    size_t users = 0;
    for (const std::string& sample : c.missing) {
      // The quotes are part of the searched text, so a longer file name that merely contains this
      // one is not counted.
      for (size_t at = saved.find("VALUE=\"" + sample + "\""); at != std::string::npos;
           at = saved.find("VALUE=\"" + sample + "\"", at + 1)) {
        users++;
      }
      EXPECT_NE(info.out.find("\"name\": \"" + sample + "\",\n      \"sampleMissing\": true"),
                std::string::npos)
          << c.name << ": " << sample;
    }
    size_t shown = 0;
    for (size_t at = info.out.find("\"sampleMissing\": true"); at != std::string::npos;
         at = info.out.find("\"sampleMissing\": true", at + 1)) {
      shown++;
    }
    // Without this check a case whose samples no instrument uses would pass with 0 equal to 0. The
    // equality after it also rules out instruments flagged as missing although their sample
    // loaded.
    EXPECT_GT(users, 0u) << c.name;
    EXPECT_EQ(shown, users) << c.name;
    for (const std::string& failure : c.failed) {
      size_t colon = failure.find(": ");
      EXPECT_NE(info.out.find("\"file\": \"" + failure.substr(0, colon) +
                              "\",\n      \"reason\": \"" + failure.substr(colon + 2) + "\""),
                std::string::npos)
          << c.name << ": " << failure << "\n"
          << info.out.substr(0, 2000);
    }
  }
}

TEST(ProjectTool, InfoListsSoundFontPresetsWithTheirBankAndTheBanksThemselves) {
  TempDir dir;
  MakeDir(dir.Sub("sf/samples"));
  WriteFile(dir.Sub("sf/samples/kick.wav"), SawWav(50));
  WriteFile(dir.Sub("sf/samples/bank.sf2"), fixtures::SoundFontBytes(fixtures::TestSoundFont()));
  fixtures::SoundFontSpec old = fixtures::TestSoundFont();
  // Major version 1 makes the bank one the pool refuses, so old.sf2 must show up under the failed
  // samples and not among the sound fonts.
  old.versionMajor = 1;
  WriteFile(dir.Sub("sf/samples/old.sf2"), fixtures::SoundFontBytes(old));
  ToolRun run = Tool("info '" + dir.Sub("sf") + "'", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // Cuts the report from the samples up to the instruments, so the text below also fixes the order
  // of the three sections between them. The two leading spaces pick the keys at the top level.
  const size_t from = run.out.find("  \"samples\"");
  const size_t to = run.out.find("  \"instruments\"");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(run.out.substr(from, to - from), R"(  "samples": [
    {
      "index": 0,
      "name": "Bass",
      "bankFile": "bank.sf2",
      "preset": "Bass",
      "bank": 1,
      "program": 33
    },
    {
      "index": 1,
      "name": "Piano",
      "bankFile": "bank.sf2",
      "preset": "Piano",
      "bank": 0,
      "program": 0
    },
    {
      "index": 2,
      "name": "kick.wav",
      "frames": 50,
      "rate": 44100,
      "channels": 1
    }
  ],
  "failedSamples": [
    {
      "file": "old.sf2",
      "reason": "version 1.01: only SoundFont 2 banks are read"
    }
  ],
  "soundFonts": [
    {
      "file": "bank.sf2",
      "presets": 2,
      "presetsLeftOut": 0
    }
  ],
)");
  // A new project's first instruments take the presets, named by them.
  EXPECT_NE(run.out.find("\"id\": \"00\",\n      \"type\": \"Sample\",\n      \"name\": \"Bass\""),
            std::string::npos);

  // With 127 WAV files the pool has room for the bank's first preset only.
  for (int i = 0; i < 126; i++) {
    // These 126 files and kick.wav make 127, which leaves one of the 128 entries. Piano takes it,
    // being first in the bank although Bass comes first in the sorted list, and Bass is counted as
    // left out.
    WriteFile(dir.Sub("sf/samples/s" + std::to_string(i) + ".wav"), SawWav(2));
  }
  run = Tool("info '" + dir.Sub("sf") + "'", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"name\": \"Piano\""), std::string::npos);
  EXPECT_EQ(run.out.find("\"name\": \"Bass\""), std::string::npos);
  EXPECT_NE(run.out.find("\"presets\": 2,\n      \"presetsLeftOut\": 1"), std::string::npos);
}
