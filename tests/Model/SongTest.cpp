/*
 * Builds SONG sections as XML text, restores them through the persistence service, and checks the
 * song's arrays and which chains, phrases and tables end up marked as used. Other tests go the
 * opposite way, saving a song and counting its elements, or call the allocators and bounded
 * accessors directly. The service is never handed the song, yet a restore fills the fixture's one.
 * The arrays are flat: a grid cell is at row * 8 + column, a chain or phrase step at block * 16 +
 * step, with four bytes per command and two per parameter in the XML.
 */
#include "Model/Persistency/PersistencyService.h"
#include "Model/Song/Song.h"
#include "ModelTestSupport.h"

#include <tinyxml2.h>

using namespace ModelTest;

namespace {

class SongTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallServices();
    ResetSingletons();
  }
  // Restores a SONG section of the given content into song.
  bool Restore(const std::string& content) {
    std::string text = Wrap("<SONG>" + content + "</SONG>");
    return PersistencyService::GetInstance()->LoadFromMemory(text.data(), text.size());
  }
  // Built before SetUp runs, and new for each test, since the test framework makes one fixture
  // object per test.
  Song song;
};

// A block element holding one DATA element per 64-byte run of value over length bytes,
// except at the given positions, which hold the listed bytes.
std::string Block(const char* name, int length, int fill,
                  const std::vector<std::pair<int, int>>& bytes) {
  // Fill and the listed values must lie in 0 to 255, as each half indexes the sixteen hex digits,
  // and positions must be below length.
  std::vector<int> data(length, fill);
  for (auto& b : bytes) {
    data[b.first] = b.second;
  }
  std::string out = std::string("<") + name + ">";
  static const char* hex = "0123456789ABCDEF";
  for (int start = 0; start < length; start += 64) {
    out += "<DATA>";
    // The second bound cuts the last run short: 4080 bytes give 63 runs of 64 and one of 48.
    for (int i = start; i < start + 64 && i < length; i++) {
      out += hex[data[i] >> 4];
      out += hex[data[i] & 15];
    }
    out += "</DATA>";
  }
  return out + "</" + name + ">";
}

} // namespace

TEST_F(SongTest, NewSongIsEmpty) {
  // The grid is 256 rows of 8 cells. The chain and phrase stores below have 255 blocks of 16
  // steps, 4080 entries per array.
  for (int i = 0; i < 2048; i++) {
    ASSERT_EQ(song.data[i], 0xFF);
  }
  for (int i = 0; i < 255 * 16; i++) {
    // Zero is a real value for transposes and parameters, so their empty state is 0 and not 0xFF.
    ASSERT_EQ(song.chain->data[i], 0xFF);
    ASSERT_EQ(song.chain->transpose[i], 0);
    ASSERT_EQ(song.phrase->note[i], 0xFF);
    ASSERT_EQ(song.phrase->instr[i], 0xFF);
    ASSERT_EQ(song.phrase->cmd1[i], FourCC("----"));
    ASSERT_EQ(song.phrase->cmd2[i], FourCC("----"));
    ASSERT_EQ(song.phrase->param1[i], 0);
    ASSERT_EQ(song.phrase->param2[i], 0);
  }
  for (int i = 0; i < 255; i++) {
    ASSERT_FALSE(song.chain->IsUsed(i));
    ASSERT_FALSE(song.phrase->IsUsed(i));
  }
}

// GetNext also marks the entry it returns, which is why a second call gives 1.
TEST_F(SongTest, AllocatorsHandOutLowestFreeEntryThenRunOut) {
  EXPECT_EQ(song.chain->GetNext(), 0);
  EXPECT_EQ(song.chain->GetNext(), 1);
  for (int i = 2; i < 255; i++) {
    song.chain->GetNext();
  }
  // With 0 to 254 taken, the answer is 0x100, which cannot be mistaken for an entry or for the
  // empty value 0xFF.
  EXPECT_EQ(song.chain->GetNext(), 0x100);
  song.phrase->SetUsed(0);
  EXPECT_EQ(song.phrase->GetNext(), 1);
  song.chain->ClearAllocation();
  EXPECT_EQ(song.chain->GetNext(), 0);
}

TEST_F(SongTest, SavesNineArraysInOrderAndANewGridAsUniformBlocks) {
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* root = document.NewElement("VELMORA");
  document.InsertEndChild(root);
  song.Save(root);
  tinyxml2::XMLElement* section = root->FirstChildElement("SONG");
  ASSERT_NE(section, nullptr);
  const char* names[] = {"SONG",     "CHAINS", "TRANSPOSES", "NOTES", "INSTRUMENTS",
                         "COMMAND1", "PARAM1", "COMMAND2",   "PARAM2"};
  // The bytes of each array divided by 64, rounded up: 2048 gives 32, 4080 gives 64, four-byte
  // commands 16320 / 64 = 255, and two-byte parameters 8160 / 64 = 127.5, so 128.
  const int blocks[] = {32, 64, 64, 64, 64, 255, 128, 255, 128};
  tinyxml2::XMLElement* child = section->FirstChildElement();
  for (int i = 0; i < 9; i++) {
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->Name(), names[i]);
    int count = 0;
    for (auto* data = child->FirstChildElement(); data != nullptr; data = data->NextSiblingElement()) {
      count++;
    }
    EXPECT_EQ(count, blocks[i]) << names[i];
    child = child->NextSiblingElement();
  }
  // There must be no tenth array.
  EXPECT_EQ(child, nullptr);
  // The grid element has the same name as the section around it, so this looks one level further
  // down.
  tinyxml2::XMLElement* grid = section->FirstChildElement("SONG");
  for (auto* data = grid->FirstChildElement(); data != nullptr; data = data->NextSiblingElement()) {
    EXPECT_STREQ(data->Name(), "DATA");
    // A run of equal bytes is saved as a decimal value and a length, with no hex text inside the
    // element.
    EXPECT_STREQ(data->Attribute("VALUE"), "255");
    EXPECT_STREQ(data->Attribute("LENGTH"), "64");
    EXPECT_EQ(data->GetText(), nullptr);
  }
  // "----" is 2D 2D 2D 2D: a uniform block too.
  auto* command = section->FirstChildElement("COMMAND1")->FirstChildElement();
  EXPECT_STREQ(command->Attribute("VALUE"), "45");
}

TEST_F(SongTest, RestoreMarksChainsBelow0x80AndChainsHoldingPhrases) {
  // Cell 0 names chain 0x05 (empty), cell 1 chain 0x90 (empty); chain 0xA0 holds phrase 3.
  ASSERT_TRUE(Restore(Block("SONG", 2048, 0xFF, {{0, 0x05}, {1, 0x90}}) +
                      Block("CHAINS", 4080, 0xFF, {{0xA0 * 16 + 2, 0x03}})));
  // Being named in the grid is enough below 0x80, even for an empty chain. From 0x80 up, as 0x90
  // shows, it is not; 0xA0 is marked for its content although no cell names it.
  EXPECT_TRUE(song.chain->IsUsed(0x05));
  EXPECT_FALSE(song.chain->IsUsed(0x90));
  EXPECT_TRUE(song.chain->IsUsed(0xA0));
  // Phrase 3 has no notes; the chain step that names it is what marks it.
  EXPECT_TRUE(song.phrase->IsUsed(0x03));
  EXPECT_FALSE(song.phrase->IsUsed(0x04));
}

TEST_F(SongTest, RestoreMarksPhrasesWithNotesButNotThoseWithOnlyCommands) {
  // Phrase 7 holds a note; phrase 8 only a command; no chain names either.
  ASSERT_TRUE(Restore(Block("NOTES", 4080, 0xFF, {{7 * 16 + 4, 60}}) +
                      Block("COMMAND1", 16320, 0x2D,
                            {{(8 * 16) * 4, 'V'}, {(8 * 16) * 4 + 1, 'O'},
                             {(8 * 16) * 4 + 2, 'L'}, {(8 * 16) * 4 + 3, 'M'}})));
  // The note is at entry 7 * 16 + 4 = 116. Phrase 8 stays unmarked, but its command is loaded all
  // the same, with the four letters in reading order.
  EXPECT_TRUE(song.phrase->IsUsed(7));
  EXPECT_FALSE(song.phrase->IsUsed(8));
  EXPECT_EQ(song.phrase->cmd1[8 * 16], FourCC("VOLM"));
}

TEST_F(SongTest, RestoreMasksTableParametersAndMarksTheirTables) {
  // Entry 145, so the command occupies bytes 580 to 583 and the parameter bytes 290 and 291.
  const int step = 9 * 16 + 1;
  ASSERT_TRUE(Restore(
      Block("COMMAND2", 16320, 0x2D,
            {{step * 4, 'T'}, {step * 4 + 1, 'A'}, {step * 4 + 2, 'B'}, {step * 4 + 3, 'L'}}) +
      Block("PARAM2", 8160, 0, {{step * 2, 0x85}, {step * 2 + 1, 0x01}})));
  // The bytes 85 01 read as 0x0185; the mask drops the high byte and the 0x80 bit, leaving table
  // 5, which is then marked as used.
  EXPECT_EQ(song.phrase->param2[step], 0x0005);
  EXPECT_TRUE(TableHolder::GetInstance()->IsUsed(5));
}

TEST_F(SongTest, ParametersAreReadLowByteFirst) {
  ASSERT_TRUE(Restore(Block("PARAM1", 8160, 0, {{0, 0x34}, {1, 0x12}})));
  // The two bytes differ, so a swapped reading would show as 0x3412.
  EXPECT_EQ(song.phrase->param1[0], 0x1234);
}

TEST_F(SongTest, AnOversizedArrayStopsAtTheArraysEndAndTheRestStillLoads) {
  std::string grid = "<SONG>";
  // 33 runs of 64 are 2112 bytes, 64 more than the grid holds. The restore still succeeds and logs
  // the excess.
  for (int i = 0; i < 33; i++) {
    grid += "<DATA VALUE=\"1\" LENGTH=\"64\"/>";
  }
  grid += "</SONG>";
  LogCapture log;
  ASSERT_TRUE(Restore(grid + Block("NOTES", 4080, 0xFF, {{0, 12}})));
  EXPECT_EQ(song.data[2047], 1);
  // The chain store right after the grid is untouched.
  EXPECT_EQ(song.chain->data[0], 0xFF);
  EXPECT_EQ(song.phrase->note[0], 12);
  EXPECT_TRUE(log.Contains("SONG holds more than"));
}

TEST_F(SongTest, SaveAndRestoreKeepEveryArray) {
  // The values form a path: row 3 names chain 0x11, which names phrase 0x22. Writing the arrays
  // directly marks nothing as used, so the marks checked at the end come from the restore.
  song.data[3 * 8 + 2] = 0x11;
  song.chain->data[0x11 * 16] = 0x22;
  song.chain->transpose[0x11 * 16] = 0xF4;
  song.phrase->note[0x22 * 16 + 5] = 48;
  song.phrase->instr[0x22 * 16 + 5] = 0x81;
  song.phrase->cmd1[0x22 * 16 + 5] = FourCC("PTCH");
  // Two different bytes, so a save and a restore that disagree on byte order would be noticed.
  song.phrase->param1[0x22 * 16 + 5] = 0x10FE;
  song.phrase->cmd2[0x22 * 16 + 6] = FourCC("TABL");
  // Below 0x80, so the masking of table parameters on restore leaves it unchanged.
  song.phrase->param2[0x22 * 16 + 6] = 0x0003;
  std::string text = PersistencyService::GetInstance()->SaveToString();

  // Spoiled on purpose: the cell and the chain's mark can pass the checks below only if the
  // restore brings them back.
  song.data[3 * 8 + 2] = 0xFF;
  song.chain->ClearAllocation();
  ASSERT_TRUE(PersistencyService::GetInstance()->LoadFromMemory(text.data(), text.size()));
  EXPECT_EQ(song.data[3 * 8 + 2], 0x11);
  EXPECT_EQ(song.chain->transpose[0x11 * 16], 0xF4);
  EXPECT_EQ(song.phrase->instr[0x22 * 16 + 5], 0x81);
  EXPECT_EQ(song.phrase->cmd1[0x22 * 16 + 5], FourCC("PTCH"));
  EXPECT_EQ(song.phrase->param1[0x22 * 16 + 5], 0x10FE);
  EXPECT_EQ(song.phrase->cmd2[0x22 * 16 + 6], FourCC("TABL"));
  EXPECT_TRUE(song.chain->IsUsed(0x11));
  EXPECT_TRUE(song.phrase->IsUsed(0x22));
  EXPECT_TRUE(TableHolder::GetInstance()->IsUsed(3));
}

// The bounded accessors the views edit through: every position just outside the grid and
// the stores reads as empty and writes nothing, the positions at the edges inside are
// reached, and the copies take every row and column.
TEST_F(SongTest, AccessorsStopAtTheEdgesAndCopiesTakeEverything) {
  struct Probe {
    int a, b;
    bool inside;
  };
  // Unchecked, column 8 of row 0 would be index 8, the first cell of row 1, which is why that cell
  // is read again further down.
  const Probe cells[] = {{0, 0, true},    {255, 7, true}, {-1, 0, false},
                         {256, 0, false}, {0, -1, false}, {0, 8, false}};
  for (const Probe& p : cells) {
    SCOPED_TRACE(std::to_string(p.a) + "," + std::to_string(p.b));
    song.SetCell(p.a, p.b, 0x12);
    EXPECT_EQ(song.GetCell(p.a, p.b), p.inside ? 0x12 : EMPTY_VALUE);
  }
  // Chain and phrase 254 are the last; 255 is outside, as is row or step 16.
  const Probe blocks[] = {{0, 0, true},   {254, 15, true}, {255, 0, false},
                          {0, 16, false}, {-1, 0, false},  {0, -1, false}};
  for (const Probe& p : blocks) {
    SCOPED_TRACE(std::to_string(p.a) + "," + std::to_string(p.b));
    song.chain->SetPhrase(p.a, p.b, 0x34);
    song.chain->SetTranspose(p.a, p.b, 0x05);
    EXPECT_EQ(song.chain->GetPhrase(p.a, p.b), p.inside ? 0x34 : EMPTY_VALUE);
    // Outside the store a transpose reads as 0, unlike a phrase number, which reads as
    // EMPTY_VALUE.
    EXPECT_EQ(song.chain->GetTranspose(p.a, p.b), p.inside ? 0x05 : 0);
    for (int column = 0; column < PhraseStore::kColumnCount; column++) {
      song.phrase->Set(p.a, p.b, column, 0x1234);
      // Columns up to INSTRUMENT keep one byte, so 0x1234 comes back as 0x34; the later ones keep
      // the whole value. This depends on the order of the column constants.
      const uint32_t kept = column <= PhraseStore::INSTRUMENT ? 0x34 : 0x1234;
      EXPECT_EQ(song.phrase->Get(p.a, p.b, column),
                p.inside ? kept : PhraseStore::EmptyValue(column))
          << "column " << column;
    }
  }
  // Nothing written outside landed in a neighbour.
  EXPECT_EQ(song.GetCell(1, 0), EMPTY_VALUE);
  EXPECT_EQ(song.chain->GetPhrase(253, 15), EMPTY_VALUE);
  EXPECT_EQ(song.phrase->Get(254, 14, PhraseStore::PARAM2), 0u);

  song.chain->SetPhrase(3, 15, 0x07);
  song.chain->SetTranspose(3, 0, 0xF4);
  // The source comes first, then the target. The values sit at the last and first steps, in
  // different arrays, so a copy that stops short or skips the transposes fails.
  song.chain->Copy(3, 9);
  EXPECT_EQ(song.chain->GetPhrase(9, 15), 0x07);
  EXPECT_EQ(song.chain->GetTranspose(9, 0), 0xF4);
  song.phrase->Set(2, 15, PhraseStore::COMMAND2, FourCC("TABL"));
  song.phrase->Set(2, 0, PhraseStore::NOTE, 60);
  song.phrase->Copy(2, 6);
  for (int step = 0; step < STEPS_PER_BLOCK; step++) {
    for (int column = 0; column < PhraseStore::kColumnCount; column++) {
      EXPECT_EQ(song.phrase->Get(6, step, column), song.phrase->Get(2, step, column));
    }
  }
  // The loop above compares the two phrases only with each other and would pass if both were
  // empty; this ties the copy to a value that was set.
  EXPECT_EQ(song.phrase->Get(6, 15, PhraseStore::COMMAND2), FourCC("TABL"));
}
