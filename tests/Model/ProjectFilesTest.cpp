// The save history and the recovery file of a project folder: previous saves kept and rolled
// over at 16, named by the time each was written; the recovery file written, compared with
// the save file, removed by a save and kept aside in the history.
#include "Model/Project/Project.h"
#include "Model/Project/ProjectFiles.h"
#include "ModelTestSupport.h"
#include "System/FileSystem/Path.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using namespace ModelTest;

namespace {

// 2026-12-21 12:00:00 UTC.
constexpr time_t kNoon = 1797854400;

class ProjectFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    InstallServices();
    ResetSingletons();
    MakeDir(dir.Sub("samples"));
    Path::SetAlias("project", dir.Path().c_str());
    Path::SetAlias("samples", "project:samples");
    project = std::make_unique<Project>();
  }
  void TearDown() override {
    project.reset();
    ResetSingletons();
  }
  static void SetTime(const std::string& path, time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }
  void SetTempo(int tempo) { project->FindVariable(VAR_TEMPO)->SetInt(tempo); }

  TempDir dir;
  std::unique_ptr<Project> project;
};

} // namespace

TEST_F(ProjectFilesTest, EachSaveKeepsThePreviousOneAndTheHistoryRollsOverAtSixteen) {
  // The first save has nothing to keep.
  SetTempo(100);
  ASSERT_TRUE(ProjectFiles::SaveSong().Succeeded());
  EXPECT_TRUE(ProjectFiles::ListHistory().empty());
  for (int i = 1; i <= 20; i++) {
    // The save on disk was written i minutes after noon.
    SetTime(dir.Sub("mofusav.dat"), kNoon + 60 * i);
    SetTempo(100 + i);
    ASSERT_TRUE(ProjectFiles::SaveSong().Succeeded());
  }
  std::vector<ProjectFiles::SavedVersion> history = ProjectFiles::ListHistory();
  ASSERT_EQ(history.size(), 16u);
  // Newest first: the save of minute 20, which held the tempo of the nineteenth save.
  EXPECT_EQ(history[0].name, "mofusav-20261221-122000.dat");
  EXPECT_EQ(history[0].date, "2026-12-21 12:20:00");
  EXPECT_NE(ReadFile(history[0].path).find("VALUE=\"119\""), std::string::npos);
  // Minutes 1 to 4 rolled out.
  EXPECT_EQ(history[15].name, "mofusav-20261221-120500.dat");
  EXPECT_NE(ReadFile(history[15].path).find("VALUE=\"104\""), std::string::npos);
  // The save in place holds the last state.
  EXPECT_NE(ReadFile(dir.Sub("mofusav.dat")).find("VALUE=\"120\""), std::string::npos);
  // Files of other names in the history are neither listed nor rolled away.
  WriteText(dir.Sub("history/notes.txt"), "mine");
  SetTime(dir.Sub("mofusav.dat"), kNoon + 60 * 30);
  ASSERT_TRUE(ProjectFiles::SaveSong().Succeeded());
  EXPECT_EQ(ProjectFiles::ListHistory().size(), 16u);
  EXPECT_TRUE(FileExists(dir.Sub("history/notes.txt")));
}

TEST_F(ProjectFilesTest, TheRecoveryFileIsComparedWithTheSaveAndRemovedByASave) {
  EXPECT_FALSE(ProjectFiles::RecoveryIsNewer());
  SetTempo(150);
  ASSERT_TRUE(ProjectFiles::WriteRecovery().Succeeded());
  // No save file yet: the recovery is all there is.
  EXPECT_TRUE(ProjectFiles::RecoveryIsNewer());
  EXPECT_NE(ReadFile(dir.Sub("mofusav-recovery.dat")).find("VALUE=\"150\""), std::string::npos);

  ASSERT_TRUE(ProjectFiles::SaveSong().Succeeded());
  EXPECT_FALSE(FileExists(dir.Sub("mofusav-recovery.dat")));

  ASSERT_TRUE(ProjectFiles::WriteRecovery().Succeeded());
  SetTime(dir.Sub("mofusav.dat"), kNoon);
  SetTime(dir.Sub("mofusav-recovery.dat"), kNoon + 1);
  EXPECT_TRUE(ProjectFiles::RecoveryIsNewer());
  SetTime(dir.Sub("mofusav-recovery.dat"), kNoon - 1);
  EXPECT_FALSE(ProjectFiles::RecoveryIsNewer());
}

TEST_F(ProjectFilesTest, ARecoveryKeptAsideJoinsTheHistoryUnderItsTime) {
  ASSERT_TRUE(ProjectFiles::SaveSong().Succeeded());
  SetTempo(99);
  ASSERT_TRUE(ProjectFiles::WriteRecovery().Succeeded());
  SetTime(dir.Sub("mofusav-recovery.dat"), kNoon + 3600);
  ASSERT_TRUE(ProjectFiles::KeepRecoveryAside());
  EXPECT_FALSE(FileExists(dir.Sub("mofusav-recovery.dat")));
  std::vector<ProjectFiles::SavedVersion> history = ProjectFiles::ListHistory();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].name, "mofusav-20261221-130000.dat");
  EXPECT_NE(ReadFile(history[0].path).find("VALUE=\"99\""), std::string::npos);
  EXPECT_FALSE(ProjectFiles::KeepRecoveryAside());
}
