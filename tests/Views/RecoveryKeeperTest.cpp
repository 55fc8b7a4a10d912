// When the recovery file is written: the first unsaved change at once, later ones once 30 s
// have passed since the last write, at once on a low battery, and when the program is told to
// end; the file goes once nothing is unsaved, or on a clean close.
#include "ClockSystem.h"
#include "Model/Journal/ProjectJournal.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/Project.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Tables/TableHolder.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "System/FileSystem/Path.h"
#include "Views/RecoveryKeeper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

class RecoveryKeeperTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (FileSystem::GetInstance() == nullptr) {
      FileSystem::Install(new UnixFileSystem());
    }
    PersistencyService::GetInstance();
    previous_ = System::GetInstance();
    System::Install(&clock_);
    char pattern[] = "/tmp/velmora-recovery-XXXXXX";
    folder_ = mkdtemp(pattern);
    mkdir((folder_ + "/samples").c_str(), 0755);
    Path::SetAlias("project", folder_.c_str());
    Path::SetAlias("samples", "project:samples");
    project_ = std::make_unique<Project>();
    journal_ = std::make_unique<ProjectJournal>(*project_);
    keeper_ = std::make_unique<RecoveryKeeper>(*journal_, false);
  }
  void TearDown() override {
    keeper_.reset();
    journal_.reset();
    project_.reset();
    SamplePool::GetInstance()->Reset();
    TableHolder::GetInstance()->Reset();
    System::Install(previous_);
    const int removed = std::system(("rm -rf '" + folder_ + "'").c_str());
    (void)removed;
  }
  // One key event that sets the song's first cell, then the window's check.
  void Edit(int value) {
    JournalCursor cursor;
    journal_->Begin(cursor);
    project_->GetSong()->data[0] = static_cast<unsigned char>(value);
    journal_->End(false);
    keeper_->Check();
  }
  // The song's first cell as the recovery file holds it ("" without a file); the grid is the
  // first block of the "SONG" section, written as text once a cell differs.
  std::string Saved() {
    std::ifstream in(folder_ + "/mofusav-recovery.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t song = text.find("<SONG>");
    const size_t grid = song == std::string::npos ? song : text.find("<DATA", song);
    if (grid == std::string::npos) {
      return "";
    }
    return text.compare(grid, 6, "<DATA>") == 0 ? text.substr(grid + 6, 2) : "uniform";
  }

  ClockSystem clock_;
  System* previous_ = nullptr;
  std::string folder_;
  std::unique_ptr<Project> project_;
  std::unique_ptr<ProjectJournal> journal_;
  std::unique_ptr<RecoveryKeeper> keeper_;
};

} // namespace

TEST_F(RecoveryKeeperTest, WritesAtMostEveryThirtySecondsAndAtOnceOnALowBattery) {
  struct Step {
    const char* what;
    int32_t now;
    int battery;
    int cell; // -1: no edit, only the timer's check
    const char* saved;
  };
  const Step steps[] = {
      {"first change, at once", 1000, -1, 0x01, "01"},
      {"a change 10 s later waits", 11000, -1, 0x02, "01"},
      {"the timer before 30 s", 30999, -1, -1, "01"},
      {"the timer at 30 s", 31000, -1, -1, "02"},
      {"a change soon after waits", 32000, -1, 0x03, "02"},
      {"a battery at 50 % waits", 33000, 50, -1, "02"},
      {"a battery at 5 % writes", 34000, 5, -1, "03"},
      {"on a low battery every change", 35000, 5, 0x04, "04"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    clock_.now = step.now;
    clock_.battery = step.battery;
    if (step.cell >= 0) {
      Edit(step.cell);
    } else {
      keeper_->Check();
    }
    EXPECT_EQ(Saved(), step.saved);
  }
  EXPECT_EQ(keeper_->GetWriteCount(), 4);
}

TEST_F(RecoveryKeeperTest, TheFileGoesWhenNothingIsUnsavedAndStaysWhenTheProgramIsToldToEnd) {
  clock_.now = 1000;
  Edit(0x01);
  ASSERT_EQ(Saved(), "01");
  // Taken back: the project is as it was saved, and the file goes.
  JournalCursor cursor;
  journal_->Undo(cursor);
  keeper_->Check();
  EXPECT_EQ(Saved(), "");
  // Made again and changed a second later: the last write is too recent, nothing is written
  // until the program is told to end, which writes without waiting.
  journal_->Redo(cursor);
  keeper_->Check();
  clock_.now = 2000;
  Edit(0x05);
  EXPECT_EQ(Saved(), "");
  keeper_->WriteNow();
  EXPECT_EQ(Saved(), "05");
  // A clean close or save.
  keeper_->Discard();
  EXPECT_EQ(Saved(), "");
}
