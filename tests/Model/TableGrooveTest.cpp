/*
 * Exercises the tables and the grooves, two singletons behind one fixture, both in memory and
 * through their XML form. The table tests hand out, clone, save and restore tables, whose used
 * flag is kept apart from their data. The groove tests edit step lengths in place, tie a channel
 * or a free-standing state to a groove and advance it tick by tick. Singletons outlive a test, so
 * SetUp resets them.
 */
#include "Model/Persistency/PersistencyService.h"
#include "Model/Tables/Groove.h"
#include "Model/Tables/TableHolder.h"
#include "ModelTestSupport.h"

#include <tinyxml2.h>

using namespace ModelTest;

namespace {

class TableGrooveTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallServices();
    ResetSingletons();
  }
  TableHolder* tables = TableHolder::GetInstance();
  Groove* groove = Groove::GetInstance();

  // Restores the given sections from memory, without a file. Values that the sections do not name
  // stay as they were, which the groove test at the end relies on.
  bool Load(const std::string& sections) {
    std::string text = Wrap(sections);
    return PersistencyService::GetInstance()->LoadFromMemory(text.data(), text.size());
  }
};

} // namespace

TEST_F(TableGrooveTest, GetNextSkipsTablesInUseOrHoldingDataAndRunsOutAt0x8A) {
  EXPECT_EQ(tables->GetNext(), 0);
  tables->GetTableData(1).cmd2[4] = FourCC("VOLM");
  // GetNext marks the table it returns: 0 is still empty but was handed out above, and 1 holds
  // data, so 2 is next.
  EXPECT_EQ(tables->GetNext(), 2);
  tables->Reset();
  for (int i = 0; i < 128; i++) {
    tables->SetUsed(i);
  }
  // With all 128 tables taken, 0x8A, which lies above the last table 0x7F, stands for "no free
  // table", and Clone passes it on.
  EXPECT_EQ(tables->GetNext(), 0x8A);
  EXPECT_EQ(tables->Clone(3), 0x8A);
}

TEST_F(TableGrooveTest, CloneCopiesIntoTheFirstFreeTable) {
  Table& three = tables->GetTableData(3);
  three.cmd1[0] = FourCC("PTCH");
  three.param1[0] = 0x0203;
  three.cmd3[15] = FourCC("HOP ");
  three.param3[15] = 0x0100;
  EXPECT_EQ(tables->Clone(3), 0);
  const Table& zero = tables->GetTableData(0);
  EXPECT_EQ(zero.cmd1[0], FourCC("PTCH"));
  EXPECT_EQ(zero.param1[0], 0x0203);
  EXPECT_EQ(zero.cmd3[15], FourCC("HOP "));
  EXPECT_EQ(zero.param3[15], 0x0100);
  EXPECT_TRUE(tables->IsUsed(0));
}

TEST_F(TableGrooveTest, OnlyTablesWithDataAreSavedUnderTheirHexId) {
  tables->GetTableData(0x2A).param2[7] = 0x0001;
  // A used flag without data is not enough: table 5 must not appear in the section.
  tables->SetUsed(5);
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* root = document.NewElement("VELMORA");
  document.InsertEndChild(root);
  tables->Save(root);
  tinyxml2::XMLElement* section = root->FirstChildElement("TABLES");
  ASSERT_NE(section, nullptr);
  tinyxml2::XMLElement* table = section->FirstChildElement();
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->Name(), "TABLE");
  EXPECT_STREQ(table->Attribute("ID"), "2A");
  EXPECT_EQ(table->NextSiblingElement(), nullptr);
  const char* names[] = {"CMD1", "PARAM1", "CMD2", "PARAM2", "CMD3", "PARAM3"};
  tinyxml2::XMLElement* child = table->FirstChildElement();
  for (const char* name : names) {
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->Name(), name);
    child = child->NextSiblingElement();
  }
  // An all-zero parameter column is one uniform block of 32 bytes.
  auto* param1 = table->FirstChildElement("PARAM1")->FirstChildElement();
  EXPECT_STREQ(param1->Attribute("VALUE"), "0");
  EXPECT_STREQ(param1->Attribute("LENGTH"), "32");
}

TEST_F(TableGrooveTest, RestoreFillsNamedTablesSetsTheirFlagsAndIgnoresBadIds) {
  LogCapture log;
  // Column data is hex bytes with the low byte first, so 3412 restores as 0x1234. ID 80 is 128,
  // one past the last table. The entries with a bad or missing ID carry data, so that a write into
  // a wrong table would show in the emptiness check below.
  ASSERT_TRUE(Load("<TABLES>"
                   "<TABLE ID=\"7F\"><CMD2><DATA>56544F4D2D2D2D2D</DATA></CMD2>"
                   "<PARAM2><DATA>3412</DATA></PARAM2><OTHER/></TABLE>"
                   "<TABLE ID=\"80\"><CMD1><DATA VALUE=\"65\" LENGTH=\"64\"/></CMD1></TABLE>"
                   "<TABLE ID=\"x\"><CMD1><DATA VALUE=\"65\" LENGTH=\"64\"/></CMD1></TABLE>"
                   "<TABLE><CMD1><DATA VALUE=\"65\" LENGTH=\"64\"/></CMD1></TABLE>"
                   "<TABLE ID=\"03\"/>"
                   "</TABLES>"));
  const Table& table = tables->GetTableData(0x7F);
  EXPECT_EQ(table.cmd2[0], 0x4D4F5456u);
  EXPECT_EQ(table.cmd2[1], FourCC("----"));
  EXPECT_EQ(table.param2[0], 0x1234);
  EXPECT_TRUE(tables->IsUsed(0x7F));
  // Table 3 was named with a valid ID, but an entry without data leaves its flag unset.
  EXPECT_FALSE(tables->IsUsed(3));
  for (int i = 0; i < 0x7F; i++) {
    EXPECT_TRUE(tables->GetTableData(i).IsEmpty()) << i;
  }
  EXPECT_TRUE(log.Contains("Ignoring table with ID 80"));
}

TEST_F(TableGrooveTest, ClearGivesEveryGrooveTheDefaultPattern) {
  // Channel 2 is put on an altered groove, so Clear has to restore both the patterns and the
  // channel's place.
  groove->GetGroove(31)[0] = 3;
  groove->SetGroove(2, 31);
  groove->Clear();
  for (int g = 0; g < 32; g++) {
    const unsigned char* steps = groove->GetGroove(g);
    EXPECT_EQ(steps[0], 6);
    EXPECT_EQ(steps[1], 6);
    for (int s = 2; s < 16; s++) {
      EXPECT_EQ(steps[s], 0xFF);
    }
  }
  int index = -1, position = -1;
  groove->GetChannelData(2, &index, &position);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(groove->GetChannelState(2).ticks, 6);
}

TEST_F(TableGrooveTest, SetGrooveIgnoresNumbersAbove31) {
  groove->SetGroove(0, 40);
  EXPECT_EQ(groove->GetChannelState(0).groove, 0);
  groove->GetGroove(31)[0] = 4;
  groove->SetGroove(0, 31);
  EXPECT_EQ(groove->GetChannelState(0).groove, 31);
  EXPECT_EQ(groove->GetChannelState(0).ticks, 4);
}

// The ticks, counted from 1 at playback start, on which a channel starts a step.
std::vector<int> StepStarts(Groove* groove, int channel, int ticks) {
  std::vector<int> starts;
  // The channel goes back to step 0 but keeps its groove, so SetGroove may come first.
  groove->ResetChannels();
  for (int tick = 1; tick <= ticks; tick++) {
    if (tick > 1) {
      groove->Trigger();
    }
    if (groove->IsStepStart(channel)) {
      starts.push_back(tick);
    }
  }
  return starts;
}

TEST_F(TableGrooveTest, DefaultGrooveStartsAStepEverySixTicks) {
  EXPECT_EQ(StepStarts(groove, 0, 20), (std::vector<int>{1, 7, 13, 19}));
}

TEST_F(TableGrooveTest, StepsLastTheirValueInTicks) {
  unsigned char* steps = groove->GetGroove(4);
  steps[0] = 6;
  steps[1] = 3;
  groove->SetGroove(1, 4);
  // The 0xFF after the two steps ends the pattern: 1 + 6 = 7, + 3 = 10, then step 0 again gives
  // 16.
  EXPECT_EQ(StepStarts(groove, 1, 20), (std::vector<int>{1, 7, 10, 16, 19}));
}

TEST_F(TableGrooveTest, AStepOfZeroLastsOneTickInsteadOfDividingByZero) {
  unsigned char* steps = groove->GetGroove(5);
  steps[0] = 0;
  steps[1] = 2;
  groove->SetGroove(3, 5);
  // Step 0 takes one tick and step 1 two, so the pattern repeats every three ticks.
  EXPECT_EQ(StepStarts(groove, 3, 8), (std::vector<int>{1, 2, 4, 5, 7, 8}));
}

TEST_F(TableGrooveTest, CountUpStateWithoutGrooveStartsARowEveryTick) {
  GrooveState state{NO_GROOVE, 0, 0};
  for (int i = 0; i < 4; i++) {
    EXPECT_TRUE(groove->UpdateGrooveState(state, true));
    EXPECT_EQ(state.ticks, 0);
  }
}

TEST_F(TableGrooveTest, CountUpStateFollowsItsGroove) {
  unsigned char* steps = groove->GetGroove(2);
  steps[0] = 2;
  steps[1] = 3;
  // The fields are groove, position and ticks. Counting up starts at 0, and a call returns true
  // when it completes a step.
  GrooveState state{2, 0, 0};
  std::vector<bool> rows;
  for (int i = 0; i < 10; i++) {
    rows.push_back(groove->UpdateGrooveState(state, true));
  }
  // Step 0 lasts 2 ticks, step 1 three, then back to step 0.
  EXPECT_EQ(rows, (std::vector<bool>{false, true, false, false, true, false, true, false, false,
                                     true}));
}

TEST_F(TableGrooveTest, CountDownStateAdvancesAsAChannelDoes) {
  GrooveState state{0, 0, 1};
  EXPECT_FALSE(groove->UpdateGrooveState(state, false));
  EXPECT_EQ(state.ticks, 0);
  // At 0 the next call moves to step 1 and itself uses one of its 6 ticks, which leaves 5.
  EXPECT_TRUE(groove->UpdateGrooveState(state, false));
  EXPECT_EQ(state.position, 1);
  EXPECT_EQ(state.ticks, 5);
}

TEST_F(TableGrooveTest, GroovesSaveAsOneElementOfEightBlocksAndRestoreFromTheFirstChild) {
  groove->GetGroove(0)[0] = 3;
  groove->GetGroove(31)[15] = 9;
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* root = document.NewElement("VELMORA");
  document.InsertEndChild(root);
  groove->Save(root);
  tinyxml2::XMLElement* data = root->FirstChildElement("GROOVES")->FirstChildElement();
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data->Name(), "DATA");
  int blocks = 0;
  for (auto* b = data->FirstChildElement(); b != nullptr; b = b->NextSiblingElement()) {
    blocks++;
  }
  EXPECT_EQ(blocks, 8);

  groove->Clear();
  // The child's name does not matter, and three bytes fill only the start of groove 0; groove 1
  // keeps the 6 from Clear.
  ASSERT_TRUE(Load("<GROOVES><ANYNAME><DATA>0405FF</DATA></ANYNAME></GROOVES>"));
  EXPECT_EQ(groove->GetGroove(0)[0], 4);
  EXPECT_EQ(groove->GetGroove(0)[1], 5);
  EXPECT_EQ(groove->GetGroove(0)[2], 0xFF);
  EXPECT_EQ(groove->GetGroove(1)[0], 6);
  // An element without a child changes nothing, so the 4 of the previous load stays.
  ASSERT_TRUE(Load("<GROOVES/>"));
  EXPECT_EQ(groove->GetGroove(0)[0], 4);
}
