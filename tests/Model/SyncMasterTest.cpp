/*
 * Checks the clock that turns tempo and output rate into frames per tick and counts ticks into
 * table ticks and sixteenths. The tests share one singleton, so each leaves rate, ratio, tempo and
 * count at the values the next one starts from.
 */
#include "Model/Project/SyncMaster.h"

#include <gtest/gtest.h>

namespace {

class SyncMasterTest : public ::testing::Test {
protected:
  void TearDown() override {
    sync->SetOutputRate(44100);
    sync->SetTableRatio(1);
    sync->SetTempo(138);
    sync->Reset();
  }
  SyncMaster* sync = SyncMaster::GetInstance();
};

} // namespace

TEST_F(SyncMasterTest, TickLengthFollowsTempoAndRate) {
  // A quarter note has 24 ticks, so a tick lasts 60 * 44100 / (120 * 24) = 918.75 frames.
  sync->SetTempo(120);
  EXPECT_EQ(sync->GetFramesPerTick(), 918.75f);
  EXPECT_EQ(sync->GetFramesPerTick() * 6, 5512.5f);
  EXPECT_EQ(sync->GetFramesPerTableTick(), 918.75f);
  sync->SetTempo(138);
  EXPECT_EQ(sync->GetFramesPerTick(), 110250.0f / 138.0f);
  sync->SetOutputRate(48000);
  sync->SetTempo(120);
  EXPECT_EQ(sync->GetFramesPerTick(), 1000.0f);
  // A tempo without tick length keeps the last one.
  sync->SetTempo(0);
  EXPECT_EQ(sync->GetFramesPerTick(), 1000.0f);
}

TEST_F(SyncMasterTest, TableRatioTwoMakesEveryOtherTickATableTick) {
  sync->SetTableRatio(2);
  sync->SetTempo(120);
  EXPECT_EQ(sync->GetFramesPerTableTick(), 1837.5f);
  sync->Reset();
  std::vector<int> tableTicks;
  for (int tick = 0; tick < 6; tick++) {
    if (sync->IsTableTick()) {
      tableTicks.push_back(sync->GetTick());
    }
    sync->NextTick();
  }
  EXPECT_EQ(tableTicks, (std::vector<int>{0, 2, 4}));
}

TEST_F(SyncMasterTest, SixTicksMakeASixteenth) {
  // The count is moved off zero first, so that the checks below depend on Reset.
  sync->NextTick();
  sync->Reset();
  EXPECT_TRUE(sync->IsFirstTick());
  EXPECT_EQ(sync->GetSixteenthCount(), 0);
  for (int i = 0; i < 5; i++) {
    sync->NextTick();
    EXPECT_FALSE(sync->IsFirstTick());
  }
  sync->NextTick();
  EXPECT_TRUE(sync->IsFirstTick());
  EXPECT_EQ(sync->GetSixteenthCount(), 1);
}
