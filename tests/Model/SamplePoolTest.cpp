/*
 * Fills a temporary samples folder with small WAV files and files that are not samples, loads the
 * pool from it, and checks the resulting names, sizes, failure texts, log lines and events. The
 * frame count given to a generated file serves as its identity, since GetSize(-1) gives it back
 * once the sample is loaded. The pool is a singleton, so each test relies on the fixture having
 * emptied it. A LogCapture is set up before the call whose lines it checks, and an observer is
 * removed before the test goes on.
 */
#include "Model/Samples/SamplePool.h"
#include "Model/Samples/SoundSource.h"
#include "SamplePoolFixture.h"
#include "System/FileSystem/Path.h"

#include <algorithm>

using namespace ModelTest;

namespace {

class SamplePoolTest : public SamplePoolFixture {
protected:
  void AddWav(const std::string& name, int frames) {
    WriteFile(samples + "/" + name, SawWav(frames));
  }
  // Keeps the pool's own order, so a comparison with the result checks the order of the failures
  // as well as their texts.
  std::vector<std::string> Failures() const {
    std::vector<std::string> failures;
    for (const SampleLoadFailure& failure : pool->GetLoadFailures()) {
      failures.push_back(failure.Text());
    }
    return failures;
  }
  // The environment variable wins over the directory compiled in, so one binary can be pointed at
  // test data elsewhere.
  static std::string DataDir() {
    const char* data = std::getenv("VELMORA_TEST_DATA");
    return data != nullptr ? data : VELMORA_TEST_DATA_DIR;
  }
};

} // namespace

// Byte order puts capitals before small letters: 'A' is 0x41, 'K' 0x4B, 'a' 0x61 and 'b' 0x62, so
// KICK.WAV comes before a.wav. An extension in capitals is accepted too.
TEST_F(SamplePoolTest, LoadSortsByteWiseAndListsEveryFileItDoesNotTake) {
  AddWav("b.wav", 10);
  AddWav("A.wav", 20);
  AddWav("a.wav", 30);
  AddWav("KICK.WAV", 40);
  // The first four bytes, 6E 6F 74 20, are read low byte first, which gives the 20746f6e in the
  // expected reason.
  WriteText(samples + "/broken.wav", "not a wav file at all");
  WriteText(samples + "/notes.txt", "not a sample");
  // What other programs write: named as what it is, it is not read at all.
  for (const char* name : {"sox.flac", "sox.aiff", "ffmpeg.ogg"}) {
    WriteText(samples + "/" + name, ReadFile(DataDir() + "/wav/" + name));
  }
  // Folders and hidden files are not samples.
  MakeDir(samples + "/drums");
  WriteText(samples + "/.DS_Store", "finder");
  LogCapture log;
  pool->Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.wav", "KICK.WAV", "a.wav", "b.wav"}));
  // The four frame counts differ, so these show that the sources were ordered along with their
  // names. Index 4, one past the last, gives null.
  EXPECT_EQ(pool->GetSource(0)->GetSize(-1), 20);
  EXPECT_EQ(pool->GetSource(1)->GetSize(-1), 40);
  EXPECT_EQ(pool->GetSource(2)->GetSize(-1), 30);
  EXPECT_EQ(pool->GetSource(3)->GetSize(-1), 10);
  EXPECT_EQ(pool->GetSource(4), nullptr);
  const std::vector<std::string> expected = {
      "broken.wav: Bad RIFF format 20746f6e", "ffmpeg.ogg: not a WAV file",
      "notes.txt: not a WAV file", "sox.aiff: not a WAV file", "sox.flac: not a WAV file"};
  EXPECT_EQ(Failures(), expected);
  // One error line per file, naming the file and the reason.
  std::vector<std::string> errors;
  for (const std::string& line : log.Lines()) {
    // A search backwards from position 0 can match only at the start, so this is a prefix test.
    if (line.rfind("[*ERROR*] ", 0) == 0) {
      errors.push_back(line);
    }
  }
  // Sorted so that the order of logging does not matter; the expected texts are already in byte
  // order.
  std::sort(errors.begin(), errors.end());
  ASSERT_EQ(errors.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    // Position 0 asks for a prefix only: a log line may carry more after the reason.
    EXPECT_EQ(errors[i].find("[*ERROR*] Failed to load samples " + expected[i]), 0u) << errors[i];
  }
}

TEST_F(SamplePoolTest, AFullPoolKeepsTheFirstSamplesByNameAndListsTheOthers) {
  struct Case {
    const char* name;
    int good;     // loadable files "s000.wav" ...
    int broken;   // unloadable files "a00.wav" ..., which sort first
    bool reverse; // written last name first
  };
  // In the last case a00 to a02 fail first, s000 to s127 still fill the 128 places, and s128 alone
  // is left out. Had the failures taken places, the pool would end at s124.
  const Case cases[] = {
      {"two over", 130, 0, false},
      {"exactly full", 128, 0, false},
      {"written last first", 140, 0, true},
      {"failures take no place", 129, 3, true},
  };
  for (const Case& c : cases) {
    // The cases share one pool and one folder, so both are emptied first. The star stands outside
    // the quotes for the shell to expand, and the folder itself stays.
    pool->Reset();
    ASSERT_EQ(std::system(("rm -rf '" + samples + "'/*").c_str()), 0);
    std::vector<std::string> good;
    for (int i = 0; i < c.good; i++) {
      char name[16];
      std::snprintf(name, sizeof(name), "s%03d.wav", i);
      good.push_back(name);
    }
    // Only the writing order is reversed; good stays ascending, because the expected names and
    // failures are taken from it.
    std::vector<std::string> order = good;
    if (c.reverse) {
      std::reverse(order.begin(), order.end());
    }
    for (const std::string& name : order) {
      AddWav(name, 2);
    }
    std::vector<std::string> expectedFailures;
    for (int i = 0; i < c.broken; i++) {
      std::string name = "a0" + std::to_string(i) + ".wav";
      WriteText(samples + "/" + name, "RIFF");
      expectedFailures.push_back(name + ": WAV header cut short");
    }
    // These follow the broken files because "a" sorts before "s", which keeps the expected list in
    // name order. With 128 good files the loop adds nothing.
    for (int i = MAX_PIG_SAMPLES; i < c.good; i++) {
      expectedFailures.push_back(good[i] + ": " + kPoolFull);
    }
    LogCapture log;
    pool->Load();
    ASSERT_EQ(pool->GetNameListSize(), 128) << c.name;
    EXPECT_EQ(Names(), std::vector<std::string>(good.begin(), good.begin() + 128)) << c.name;
    EXPECT_EQ(Failures(), expectedFailures) << c.name;
    EXPECT_EQ(log.Count("Warning maximum sample count reached"), 1) << c.name;
    const int leftOut = c.good - MAX_PIG_SAMPLES;
    // The warning is due even when exactly 128 files fit, but then without a count. One file over
    // takes the singular, as with 129 good files; 130 and 140 give "2 files" and "12 files".
    EXPECT_TRUE(leftOut == 0 ? log.Contains("Warning maximum sample count reached") &&
                                   !log.Contains("left out")
                             : log.Contains("Warning maximum sample count reached: " +
                                            std::to_string(leftOut) +
                                            (leftOut == 1 ? " file left out" : " files left out")))
        << c.name;
  }
}

TEST_F(SamplePoolTest, AMissingSamplesFolderLeavesThePoolEmpty) {
  Path::SetAlias("samples", dir.Sub("nowhere").c_str());
  pool->Load();
  EXPECT_EQ(pool->GetNameListSize(), 0);
}

TEST_F(SamplePoolTest, TheFolderLoadsAtMost128Samples) {
  for (int i = 0; i < 130; i++) {
    char name[16];
    std::snprintf(name, sizeof(name), "s%03d.wav", i);
    AddWav(name, 2);
  }
  LogCapture log;
  pool->Load();
  EXPECT_EQ(pool->GetNameListSize(), 128);
  EXPECT_EQ(log.Count("Warning maximum sample count reached"), 1);
  for (int i = 1; i < 128; i++) {
    // Copied into strings to compare the text and not the pointers. Strictly less also rules out a
    // name listed twice.
    EXPECT_LT(std::string(pool->GetNameList()[i - 1]), std::string(pool->GetNameList()[i]));
  }
  // The limit holds for a single load as well, not just for the folder scan.
  EXPECT_FALSE(pool->LoadSample((samples + "/s000.wav").c_str()));
}

// m0.wav to m9.wav take indexes 0 to 9. aaa.wav would sort before them, yet it gets 10, so an
// import leaves the existing indexes as they were.
TEST_F(SamplePoolTest, ImportAppendsAfterTheSortedEntriesAndNotifies) {
  for (int i = 0; i < 10; i++) {
    AddWav("m" + std::to_string(i) + ".wav", 4);
  }
  pool->Load();
  TempDir library;
  WriteFile(library.Sub("aaa.wav"), SawWav(7));
  PoolEvents observer;
  pool->AddObserver(observer);
  EXPECT_EQ(pool->ImportSample(library.Sub("aaa.wav").c_str()), 10);
  // Removed before the failing import below, so the one event counted belongs to the successful
  // import.
  pool->RemoveObserver(observer);
  EXPECT_STREQ(pool->GetNameList()[10], "aaa.wav");
  EXPECT_EQ(pool->GetSource(10)->GetSize(-1), 7);
  EXPECT_EQ(ReadFile(samples + "/aaa.wav"), ReadFile(library.Sub("aaa.wav")));
  ASSERT_EQ(observer.events.size(), 1u);
  EXPECT_EQ(observer.events[0].type, SPET_INSERT);
  EXPECT_EQ(observer.events[0].index, 10);
  EXPECT_EQ(pool->ImportSample(library.Sub("missing.wav").c_str()), -1);
}

TEST_F(SamplePoolTest, AFailedImportGivesTheFileAndTheReasonInOneLine) {
  AddWav("kept.wav", 4);
  pool->Load();
  TempDir library;
  WriteText(library.Sub("short.wav"), "RIFF");
  WriteFile(library.Sub("six.wav"), [] {
    WavSpec spec;
    spec.channels = 6;
    spec.data.assign(24, 0);
    return BuildWav(spec);
  }());
  struct Case {
    std::string path;
    std::string line;
  };
  // The last two cases differ in the source: one is the project's own file, the other a different
  // file with the same name. The table holds only paths, so the second can be written after it.
  const Case cases[] = {
      {library.Sub("absent.wav"), "absent.wav: Could not open file"},
      {library.Sub("short.wav"), "short.wav: WAV header cut short"},
      {library.Sub("six.wav"), "six.wav: Unsupported channel count 6"},
      {samples + "/kept.wav", "kept.wav: Already in the project's samples folder"},
      {library.Sub("kept.wav"), "kept.wav: The project has a sample of that name"},
  };
  WriteFile(library.Sub("kept.wav"), SawWav(9));
  for (const Case& c : cases) {
    SampleLoadFailure failure;
    LogCapture log;
    EXPECT_EQ(pool->ImportSample(c.path.c_str(), &failure), -1) << c.path;
    EXPECT_EQ(failure.Text(), c.line);
    EXPECT_TRUE(log.Contains("*ERROR*")) << c.path;
    // Nothing was copied into the project.
    EXPECT_EQ(ListFolder(samples), std::vector<std::string>{"kept.wav"}) << c.path;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept.wav"}));
  const std::vector<unsigned char> kept = SawWav(4);
  // The clashing library file has nine frames; the project's file and the loaded source must still
  // be the four-frame one.
  EXPECT_EQ(ReadFile(samples + "/kept.wav"), std::string(kept.begin(), kept.end()));
  EXPECT_EQ(pool->GetSource(0)->GetSize(-1), 4);

  // LoadSample takes the same path repeatedly, so one file fills the remaining 127 places and no
  // other files are needed.
  for (int i = 1; i < MAX_PIG_SAMPLES; i++) {
    ASSERT_TRUE(pool->LoadSample((samples + "/kept.wav").c_str()));
  }
  SampleLoadFailure full;
  WriteFile(library.Sub("more.wav"), SawWav(3));
  EXPECT_EQ(pool->ImportSample(library.Sub("more.wav").c_str(), &full), -1);
  EXPECT_EQ(full.Text(), std::string("more.wav: ") + kPoolFull);
  EXPECT_FALSE(FileExists(samples + "/more.wav"));
}

TEST_F(SamplePoolTest, DeleteShiftsTheEntriesDownRemovesTheFileAndNotifies) {
  for (const char* name : {"0.wav", "1.wav", "2.wav", "3.wav", "4.wav"}) {
    AddWav(name, 3);
  }
  pool->Load();
  // The pointer to 4.wav is kept to show that deletion moves the same source object down to index
  // 3 and does not load it anew.
  SoundSource* fourth = pool->GetSource(4);
  PoolEvents observer;
  pool->AddObserver(observer);
  pool->DeleteSample(3);
  pool->RemoveObserver(observer);
  EXPECT_EQ(pool->GetNameListSize(), 4);
  EXPECT_EQ(Names(), (std::vector<std::string>{"0.wav", "1.wav", "2.wav", "4.wav"}));
  EXPECT_EQ(pool->GetSource(3), fourth);
  EXPECT_EQ(pool->GetSource(4), nullptr);
  EXPECT_FALSE(FileExists(samples + "/3.wav"));
  ASSERT_EQ(observer.events.size(), 1u);
  EXPECT_EQ(observer.events[0].type, SPET_DELETE);
  EXPECT_EQ(observer.events[0].index, 3);
}

TEST_F(SamplePoolTest, SampleLibraryPathDefaultsUnderRoot) {
  EXPECT_EQ(pool->GetSampleLibPath(), "root:samplelib");
}
