#include "Model/Samples/SamplePool.h"
#include "Model/Samples/SoundSource.h"
#include "ModelTestSupport.h"
#include "System/FileSystem/Path.h"

using namespace ModelTest;

namespace {

class PoolObserver : public I_Observer {
public:
  void Update(Observable&, void* data) override {
    events.push_back(*static_cast<SamplePoolEvent*>(data));
  }
  std::vector<SamplePoolEvent> events;
};

class SamplePoolTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallServices();
    ResetSingletons();
    samples = dir.Sub("samples");
    MakeDir(samples);
    Path::SetAlias("samples", samples.c_str());
  }
  void TearDown() override { pool->Reset(); }

  void AddWav(const std::string& name, int frames) {
    WriteFile(samples + "/" + name, SawWav(frames));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < pool->GetNameListSize(); i++) {
      names.push_back(pool->GetNameList()[i]);
    }
    return names;
  }

  TempDir dir;
  std::string samples;
  SamplePool* pool = SamplePool::GetInstance();
};

} // namespace

TEST_F(SamplePoolTest, LoadSortsByteWiseAndSkipsFilesThatFail) {
  AddWav("b.wav", 10);
  AddWav("A.wav", 20);
  AddWav("a.wav", 30);
  WriteText(samples + "/broken.wav", "not a wav file at all");
  WriteText(samples + "/notes.txt", "ignored");
  LogCapture log;
  pool->Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.wav", "a.wav", "b.wav"}));
  EXPECT_EQ(pool->GetSource(0)->GetSize(-1), 20);
  EXPECT_EQ(pool->GetSource(1)->GetSize(-1), 30);
  EXPECT_EQ(pool->GetSource(2)->GetSize(-1), 10);
  EXPECT_EQ(pool->GetSource(3), nullptr);
  ASSERT_EQ(pool->GetLoadFailures().size(), 1u);
  EXPECT_EQ(pool->GetLoadFailures()[0].name, "broken.wav");
  EXPECT_EQ(pool->GetLoadFailures()[0].reason, "Bad RIFF format 20746f6e");
  EXPECT_TRUE(log.Contains("Failed to load samples broken.wav"));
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
  int warnings = 0;
  for (const std::string& line : log.Lines()) {
    warnings += line.find("Warning maximum sample count reached") != std::string::npos;
  }
  EXPECT_EQ(warnings, 1);
  for (int i = 1; i < 128; i++) {
    EXPECT_LT(std::string(pool->GetNameList()[i - 1]), std::string(pool->GetNameList()[i]));
  }
  EXPECT_FALSE(pool->LoadSample((samples + "/s000.wav").c_str()));
}

TEST_F(SamplePoolTest, ImportAppendsAfterTheSortedEntriesAndNotifies) {
  for (int i = 0; i < 10; i++) {
    AddWav("m" + std::to_string(i) + ".wav", 4);
  }
  pool->Load();
  TempDir library;
  WriteFile(library.Sub("aaa.wav"), SawWav(7));
  PoolObserver observer;
  pool->AddObserver(observer);
  EXPECT_EQ(pool->ImportSample(library.Sub("aaa.wav").c_str()), 10);
  pool->RemoveObserver(observer);
  EXPECT_STREQ(pool->GetNameList()[10], "aaa.wav");
  EXPECT_EQ(pool->GetSource(10)->GetSize(-1), 7);
  EXPECT_EQ(ReadFile(samples + "/aaa.wav"), ReadFile(library.Sub("aaa.wav")));
  ASSERT_EQ(observer.events.size(), 1u);
  EXPECT_EQ(observer.events[0].type, SPET_INSERT);
  EXPECT_EQ(observer.events[0].index, 10);
  EXPECT_EQ(pool->ImportSample(library.Sub("missing.wav").c_str()), -1);
}

TEST_F(SamplePoolTest, DeleteShiftsTheEntriesDownRemovesTheFileAndNotifies) {
  for (const char* name : {"0.wav", "1.wav", "2.wav", "3.wav", "4.wav"}) {
    AddWav(name, 3);
  }
  pool->Load();
  SoundSource* fourth = pool->GetSource(4);
  PoolObserver observer;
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
