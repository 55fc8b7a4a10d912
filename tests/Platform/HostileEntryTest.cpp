// Folder entries that are not regular files, given to every reader of outside files: the save
// file, a sample, config.xml, mapping.xml and the test script. None may block (a FIFO without
// writer blocks a plain open for ever) and each must say what it found.
#include "Controls/ControlRoom.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/ProjectLoader.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Tables/TableHolder.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "Platform/TestScript.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Capture : Trace::Logger {
  void AddLine(const char* line) override { lines.push_back(line); }
  bool Has(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  std::vector<std::string> lines;
};

// How an entry is made at a path.
struct Kind {
  const char* name;
  std::function<void(const std::string& path, const std::string& scratch)> make;
  // What Open answers, empty when it opens.
  std::string reason;
};

std::vector<Kind> Kinds() {
  return {
      {"FIFO", [](const std::string& p, const std::string&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       kNotARegularFile},
      {"folder", [](const std::string& p, const std::string&) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
       kNotARegularFile},
      {"link to a FIFO",
       [](const std::string& p, const std::string&) {
         std::string fifo = p + ".target";
         ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         ASSERT_EQ(symlink(fifo.c_str(), p.c_str()), 0);
       },
       kNotARegularFile},
      {"dangling link",
       [](const std::string& p, const std::string& scratch) {
         ASSERT_EQ(symlink((scratch + "/nowhere").c_str(), p.c_str()), 0);
       },
       kNoSuchFile},
  };
}

struct HostileEntryTest : ::testing::Test {
  void SetUp() override {
    if (FileSystem::GetInstance() == nullptr) {
      FileSystem::Install(new UnixFileSystem());
    }
    PersistencyService::GetInstance();
    previous = Trace::GetInstance()->SetLogger(&capture);
    // A reader that blocks fails the test instead of hanging it.
    alarm(60);
  }
  void TearDown() override {
    alarm(0);
    Trace::GetInstance()->SetLogger(previous);
    Path::SetAlias("bin", ".");
  }
  // A scratch folder for one case, with a subfolder "samples".
  std::string Scratch() {
    char pattern[] = "/tmp/velmora-hostile-XXXXXX";
    std::string folder = mkdtemp(pattern);
    folders.push_back(folder);
    mkdir((folder + "/samples").c_str(), 0700);
    return folder;
  }
  ~HostileEntryTest() override {
    for (const std::string& folder : folders) {
      std::string command = "rm -rf '" + folder + "'";
      int ignored = std::system(command.c_str());
      (void)ignored;
    }
  }

  Capture capture;
  Trace::Logger* previous = nullptr;
  std::vector<std::string> folders;
};

TEST_F(HostileEntryTest, EveryReaderRefusesAnEntryThatIsNoRegularFileWithoutBlocking) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    FileSystem* fs = FileSystem::GetInstance();

    // The file-system layer itself, for reading and for writing.
    {
      std::string scratch = Scratch();
      std::string entry = scratch + "/entry";
      kind.make(entry, scratch);
      std::string reason;
      EXPECT_EQ(fs->Open(entry.c_str(), "r", &reason), nullptr);
      EXPECT_EQ(reason, kind.reason);
      if (kind.reason == kNotARegularFile) {
        reason.clear();
        EXPECT_EQ(fs->Open(entry.c_str(), "w", &reason), nullptr);
        EXPECT_EQ(reason, kNotARegularFile);
      }
    }

    // The save file: a project whose save file is no file is refused, never taken for a
    // new project whose first save would replace it. A dangling link is no save file.
    {
      std::string scratch = Scratch();
      kind.make(scratch + "/mofusav.dat", scratch);
      ProjectLoader::Outcome outcome = ProjectLoader::Load(Path(scratch));
      if (kind.reason == kNotARegularFile) {
        EXPECT_TRUE(outcome.result.Failed());
        EXPECT_EQ(outcome.project, nullptr);
        EXPECT_NE(outcome.result.GetMessage().find("mofusav.dat: not a regular file"),
                  std::string::npos)
            << outcome.result.GetMessage();
      } else {
        EXPECT_TRUE(outcome.result.Succeeded());
        EXPECT_FALSE(outcome.hadSaveFile);
        ProjectLoader::Close(outcome.project);
      }
      if (outcome.project) {
        ProjectLoader::Close(outcome.project);
      }
    }

    // A sample or a SoundFont bank: listed among the failed samples with what it is; the
    // folder's real samples still load.
    {
      std::string scratch = Scratch();
      kind.make(scratch + "/samples/bad.wav", scratch);
      kind.make(scratch + "/samples/bad.sf2", scratch);
      Path::SetAlias("samples", (scratch + "/samples").c_str());
      SamplePool* pool = SamplePool::GetInstance();
      pool->Reset();
      pool->Load();
      // A link's target beside it ("bad.wav.target") is listed too, as not a WAV file.
      std::map<std::string, std::string> listed;
      for (const SampleLoadFailure& failure : pool->GetLoadFailures()) {
        listed[failure.name] = failure.reason;
      }
      EXPECT_EQ(listed["bad.wav"],
                kind.reason == kNotARegularFile ? kNotARegularFile : "Could not open file");
      EXPECT_EQ(listed["bad.sf2"], kind.reason);
      for (const auto& [name, reason] : listed) {
        if (name != "bad.wav" && name != "bad.sf2") {
          EXPECT_EQ(name + ": " + reason, name.substr(0, 7) + ".target: not a WAV file");
        }
      }
      pool->Reset();
    }

    // config.xml and mapping.xml beside the program.
    {
      std::string scratch = Scratch();
      Path::SetAlias("bin", scratch.c_str());
      kind.make(scratch + "/config.xml", scratch);
      kind.make(scratch + "/mapping.xml", scratch);
      capture.lines.clear();
      Config config;
      EXPECT_EQ(config.Size(), 0);
      EXPECT_TRUE(capture.Has("[CONFIG] No (bad?) config.xml"));
      EXPECT_EQ(ControlRoom::GetInstance()->LoadMapping("bin:mapping.xml"), 0);
      if (kind.reason == kNotARegularFile) {
        EXPECT_TRUE(capture.Has("config.xml: not a regular file"));
        EXPECT_TRUE(capture.Has("mapping.xml: not a regular file"));
      }
    }

    // The test script.
    {
      std::string scratch = Scratch();
      kind.make(scratch + "/session.script", scratch);
      TestScript script;
      std::string error;
      EXPECT_FALSE(script.Load((scratch + "/session.script").c_str(), error));
      EXPECT_NE(error.find(kind.reason), std::string::npos) << error;
    }
  }
  TableHolder::GetInstance()->Reset();
}

TEST_F(HostileEntryTest, RegularFilesStillOpenAndWritingEmptiesThemOnlyAfterTheCheck) {
  std::string scratch = Scratch();
  std::string file = scratch + "/plain";
  std::ofstream(file) << "content";
  FileSystem* fs = FileSystem::GetInstance();
  std::string reason;
  FileHandle in(fs->Open(file.c_str(), "r", &reason));
  ASSERT_TRUE(in);
  char text[8] = {};
  EXPECT_EQ(in->Read(text, 1, 7), 7);
  EXPECT_STREQ(text, "content");
  in.reset();

  FileHandle out(fs->Open(file.c_str(), "w", &reason));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Write("x", 1, 1), 1);
  out.reset();
  std::string data;
  ASSERT_TRUE(FileSystemService::ReadFile(file.c_str(), 100, data));
  EXPECT_EQ(data, "x");

  // A size cap is a refusal, not a cut.
  std::ofstream(file) << std::string(101, 'a');
  EXPECT_FALSE(FileSystemService::ReadFile(file.c_str(), 100, data, &reason));
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(reason, "larger than 100 bytes");
}

} // namespace
