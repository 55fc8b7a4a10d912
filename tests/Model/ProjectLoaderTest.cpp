/*
 * Loads temporary project folders through the loader and checks both the returned outcome and the
 * state left in singletons. Each test fills the folder made in SetUp, calls Load, then looks at
 * the result, the project, the path aliases, the sample pool, the table ratio and whether watched
 * variables are enabled. That state outlives a test, so SetUp resets the singletons and TearDown
 * puts the table ratio back to 1. A project that did load is handed to Close.
 */
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/ProjectLoader.h"
#include "Model/Project/SyncMaster.h"
#include "ModelTestSupport.h"
#include "System/FileSystem/Path.h"

using namespace ModelTest;

namespace {

class ProjectLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallServices();
    ResetSingletons();
    folder = dir.Sub("mofu_test");
    MakeDir(folder + "/samples");
  }
  void TearDown() override { SyncMaster::GetInstance()->SetTableRatio(1); }

  static int Int(I_Instrument* instrument, uint32_t id) {
    return instrument->FindVariable(id)->GetInt();
  }

  TempDir dir;
  std::string folder;
};

} // namespace

TEST_F(ProjectLoaderTest, AFolderWithoutSaveFileIsANewProjectWithItsDefaultSamples) {
  // b.wav is written before a.wav, so finding a.wav in instrument 0 shows that the order of
  // creation does not decide.
  WriteFile(folder + "/samples/b.wav", SawWav(300));
  WriteFile(folder + "/samples/a.wav", SawWav(4410));
  ProjectLoader::Outcome outcome = ProjectLoader::Load(Path(folder));
  ASSERT_TRUE(outcome.result.Succeeded()) << outcome.result.GetMessage();
  ASSERT_TRUE(outcome.project);
  EXPECT_FALSE(outcome.hadSaveFile);
  EXPECT_TRUE(WatchedVariable::IsEnabled());
  EXPECT_EQ(std::string(Path::GetAlias("project")), folder);
  EXPECT_EQ(Path("samples:x.wav").GetPath(), folder + "/samples/x.wav");
  InstrumentBank* bank = outcome.project->GetInstrumentBank();
  auto* first = static_cast<SampleInstrument*>(bank->GetInstrument(0));
  auto* second = static_cast<SampleInstrument*>(bank->GetInstrument(1));
  EXPECT_STREQ(first->GetName(), "a.wav");
  // The end is taken from the length of each sample: 4410 for a.wav, 300 for b.wav.
  EXPECT_EQ(Int(first, SIP_END), 4410);
  EXPECT_EQ(Int(second, SIP_END), 300);
  EXPECT_EQ(Int(second, SIP_START), 0);
  EXPECT_EQ(Int(second, SIP_LOOPSTART), 0);
  EXPECT_TRUE(first->IsInitialized());
  EXPECT_TRUE(bank->GetInstrument(2)->IsEmpty());
  EXPECT_FALSE(FileExists(folder + "/mofusav.dat"));

  ProjectLoader::Close(outcome.project);
  // Close empties the caller's pointer as well as the sample pool.
  EXPECT_FALSE(outcome.project);
  EXPECT_EQ(SamplePool::GetInstance()->GetNameListSize(), 0);
}

TEST_F(ProjectLoaderTest, AMissingFolderFailsWithItsName) {
  ProjectLoader::Outcome outcome = ProjectLoader::Load(Path(dir.Sub("absent")));
  EXPECT_TRUE(outcome.result.Failed());
  EXPECT_NE(outcome.result.GetMessage().find("absent"), std::string::npos);
  EXPECT_FALSE(outcome.project);
}

TEST_F(ProjectLoaderTest, AnUnreadableSaveFileFailsAndBuildsNothing) {
  WriteFile(folder + "/samples/a.wav", SawWav(10));
  // Well-formed XML under the wrong root: it parses, and the load fails on the missing master
  // node.
  WriteText(folder + "/mofusav.dat", "<NOTVELMORA/>");
  LogCapture log;
  ProjectLoader::Outcome outcome = ProjectLoader::Load(Path(folder));
  EXPECT_TRUE(outcome.result.Failed());
  EXPECT_FALSE(outcome.project);
  // A failed load must leave watched variables enabled too, and the pool empty although the folder
  // holds a.wav.
  EXPECT_TRUE(WatchedVariable::IsEnabled());
  EXPECT_EQ(SamplePool::GetInstance()->GetNameListSize(), 0);
  EXPECT_TRUE(log.Contains("could not find master node"));
  EXPECT_EQ(ReadFile(folder + "/mofusav.dat"), "<NOTVELMORA/>");
}

TEST_F(ProjectLoaderTest, ASaveFileIsRestoredAndItsInstrumentsBound) {
  WriteFile(folder + "/samples/kick.wav", SawWav(1000));
  // The saved end of 500 is shorter than the 1000 frames of kick.wav, so reading 500 later shows
  // that binding the sample does not overwrite it.
  WriteText(folder + "/mofusav.dat",
            "<VELMORA><PROJECT VERSION=\"1.3\" TABLERATIO=\"2\">"
            "<PARAMETER NAME=\"tempo\" VALUE=\"90\"/></PROJECT>"
            "<INSTRUMENTBANK><INSTRUMENT ID=\"04\" TYPE=\"Sample\">"
            "<PARAM NAME=\"sample\" VALUE=\"kick.wav\"/><PARAM NAME=\"end\" VALUE=\"500\"/>"
            "</INSTRUMENT></INSTRUMENTBANK></VELMORA>");
  ProjectLoader::Outcome outcome = ProjectLoader::Load(Path(folder));
  ASSERT_TRUE(outcome.project);
  EXPECT_TRUE(outcome.hadSaveFile);
  EXPECT_EQ(outcome.project->GetTempo(), 90);
  EXPECT_EQ(SyncMaster::GetInstance()->GetTableRatio(), 2);
  auto* kick = static_cast<SampleInstrument*>(outcome.project->GetInstrumentBank()->GetInstrument(4));
  EXPECT_TRUE(kick->IsInitialized());
  EXPECT_EQ(Int(kick, SIP_END), 500);
  // A saved project keeps its instruments: no default samples.
  EXPECT_TRUE(outcome.project->GetInstrumentBank()->GetInstrument(0)->IsEmpty());
  ProjectLoader::Close(outcome.project);
}
