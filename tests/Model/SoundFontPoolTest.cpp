// SoundFont banks in the sample pool: presets enter in the bank's order while the pool has
// room and are sorted with the WAV files; refused banks are listed with their reason; the
// pool's reset gives the banks' memory and slots back; deleting or importing a preset.
#include "Model/Samples/SoundFontManager.h"
#include "Model/Samples/SoundFontPreset.h"
#include "SamplePoolFixture.h"
#include "SoundFontFixtures.h"

using namespace ModelTest;

namespace {

class SoundFontPoolTest : public SamplePoolFixture {
protected:
  void AddBank(const std::string& name,
               const fixtures::SoundFontSpec& spec = fixtures::TestSoundFont()) {
    WriteFile(samples + "/" + name, fixtures::SoundFontBytes(spec));
  }

  SoundFontManager* manager = SoundFontManager::GetInstance();
};

} // namespace

TEST_F(SoundFontPoolTest, PresetsAreSortedTogetherWithTheWavFiles) {
  WriteFile(samples + "/a.wav", SawWav(100));
  AddBank("bank.sf2");
  pool->Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bass", "Piano", "a.wav"}));
  EXPECT_TRUE(pool->GetLoadFailures().empty());
  SoundFontPreset* bass = pool->GetSoundFontPreset(0);
  SoundFontPreset* piano = pool->GetSoundFontPreset(1);
  ASSERT_NE(bass, nullptr);
  ASSERT_NE(piano, nullptr);
  EXPECT_EQ(pool->GetSoundFontPreset(2), nullptr);
  EXPECT_EQ(pool->GetSource(0), bass);
  EXPECT_EQ(bass->GetPresetIndex(), 1);
  EXPECT_EQ(piano->GetPresetIndex(), 0);
  EXPECT_STREQ(bass->GetName(), "Bass");
  EXPECT_STREQ(bass->GetBankFileName(), "bank.sf2");
  EXPECT_EQ(bass->GetBankNumber(), 1);
  EXPECT_EQ(bass->GetProgram(), 33);
  ASSERT_EQ(pool->GetSoundFonts().size(), 1u);
  EXPECT_EQ(pool->GetSoundFonts()[0].name, "bank.sf2");
  EXPECT_EQ(pool->GetSoundFonts()[0].bank, 0);
  EXPECT_EQ(pool->GetSoundFonts()[0].presets, 2);
  EXPECT_EQ(pool->GetSoundFonts()[0].leftOut, 0);
}

TEST_F(SoundFontPoolTest, PresetsThatFindThePoolFullAreCountedInOneLine) {
  // 127 WAV files leave room for one preset: the bank's first in file order.
  for (int i = 0; i < 127; i++) {
    char name[16];
    std::snprintf(name, sizeof(name), "s%03d.wav", i);
    WriteFile(samples + "/" + name, SawWav(2));
  }
  AddBank("bank.sf2");
  LogCapture log;
  pool->Load();
  ASSERT_EQ(pool->GetNameListSize(), 128);
  EXPECT_STREQ(pool->GetNameList()[0], "Piano");
  EXPECT_EQ(log.Count("left out"), 1);
  EXPECT_TRUE(log.Contains("[*ERROR*] 1 of the 2 presets of bank.sf2 left out: the pool is full"));
  ASSERT_EQ(pool->GetSoundFonts().size(), 1u);
  EXPECT_EQ(pool->GetSoundFonts()[0].leftOut, 1);

  // With no room at all the bank gives its memory and slot back at once.
  pool->Reset();
  WriteFile(samples + "/s127.wav", SawWav(2));
  LogCapture full;
  pool->Load();
  EXPECT_EQ(pool->GetNameListSize(), 128);
  EXPECT_EQ(pool->GetSoundFontPreset(0), nullptr);
  EXPECT_TRUE(full.Contains("2 of the 2 presets of bank.sf2 left out: the pool is full"));
  ASSERT_EQ(pool->GetSoundFonts().size(), 1u);
  EXPECT_EQ(pool->GetSoundFonts()[0].bank, -1);
  EXPECT_EQ(pool->GetSoundFonts()[0].leftOut, 2);
  EXPECT_EQ(manager->GetBank(0), nullptr);
  EXPECT_EQ(manager->GetSampleDataBytes(), 0);
}

TEST_F(SoundFontPoolTest, ARefusedBankIsListedWithItsReasonAndTheRestOfTheFolderLoads) {
  fixtures::SoundFontSpec old = fixtures::TestSoundFont();
  old.versionMajor = 1;
  AddBank("old.sf2", old);
  AddBank("good.sf2");
  WriteFile(samples + "/a.wav", SawWav(10));
  LogCapture log;
  pool->Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bass", "Piano", "a.wav"}));
  ASSERT_EQ(pool->GetLoadFailures().size(), 1u);
  EXPECT_EQ(pool->GetLoadFailures()[0].name, "old.sf2");
  EXPECT_EQ(pool->GetLoadFailures()[0].reason, "version 1.01: only SoundFont 2 banks are read");
  EXPECT_EQ(log.Count("old.sf2"), 1);
}

TEST_F(SoundFontPoolTest, ResetReleasesTheBanksSoEveryProjectCanUseThreeAgain) {
  for (const char* name : {"a.sf2", "b.sf2", "c.sf2"}) {
    AddBank(name);
  }
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    pool->Load();
    EXPECT_EQ(pool->GetNameListSize(), 6);
    EXPECT_TRUE(pool->GetLoadFailures().empty());
    EXPECT_GT(manager->GetSampleDataBytes(), 0);
    pool->Reset();
    EXPECT_EQ(manager->GetSampleDataBytes(), 0);
    for (int id = 0; id < SoundFontManager::kBankSlots; id++) {
      EXPECT_EQ(manager->GetBank(id), nullptr);
    }
  }
  // A fourth bank in one folder is refused.
  AddBank("d.sf2");
  pool->Load();
  EXPECT_EQ(pool->GetNameListSize(), 6);
  ASSERT_EQ(pool->GetLoadFailures().size(), 1u);
  EXPECT_EQ(pool->GetLoadFailures()[0].reason, "all three SoundFont bank slots are taken");
}

TEST_F(SoundFontPoolTest, DeletingAPresetLeavesTheFilesOfTheFolderAlone) {
  AddBank("bank.sf2");
  // A file that carries a preset's name is not the preset's.
  WriteText(samples + "/Piano", "notes");
  pool->Load();
  ASSERT_EQ(Names(), (std::vector<std::string>{"Bass", "Piano"}));
  PoolEvents observer;
  pool->AddObserver(observer);
  pool->DeleteSample(1);
  pool->RemoveObserver(observer);
  EXPECT_EQ(Names(), std::vector<std::string>{"Bass"});
  EXPECT_TRUE(FileExists(samples + "/Piano"));
  EXPECT_TRUE(FileExists(samples + "/bank.sf2"));
  ASSERT_EQ(observer.events.size(), 1u);
  EXPECT_EQ(observer.events[0].type, SPET_DELETE);
  // The other preset of the bank still plays.
  EXPECT_NE(pool->GetSource(0)->GetSampleBuffer(10), nullptr);
}

TEST_F(SoundFontPoolTest, ImportingABankAppendsEachPresetAndAnnouncesIt) {
  WriteFile(samples + "/a.wav", SawWav(10));
  pool->Load();
  TempDir library;
  WriteFile(library.Sub("Bank.SF2"), fixtures::SoundFontBytes(fixtures::TestSoundFont()));
  PoolEvents observer;
  pool->AddObserver(observer);
  EXPECT_EQ(pool->ImportSample(library.Sub("Bank.SF2").c_str()), 1);
  pool->RemoveObserver(observer);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.wav", "Piano", "Bass"}));
  EXPECT_EQ(ReadFile(samples + "/Bank.SF2"), ReadFile(library.Sub("Bank.SF2")));
  ASSERT_EQ(observer.events.size(), 2u);
  EXPECT_EQ(observer.events[0].index, 1);
  EXPECT_EQ(observer.events[1].index, 2);
  EXPECT_EQ(observer.events[1].type, SPET_INSERT);
}

// A bank the pool refuses leaves no copy behind: the next load would refuse it again and a
// second import of the mended file would find its name taken.
TEST_F(SoundFontPoolTest, ARefusedImportedBankLeavesNoCopyInTheSamplesFolder) {
  pool->Load();
  TempDir library;
  fixtures::SoundFontSpec old = fixtures::TestSoundFont();
  old.versionMajor = 1;
  WriteFile(library.Sub("old.sf2"), fixtures::SoundFontBytes(old));
  SampleLoadFailure failure;
  EXPECT_EQ(pool->ImportSample(library.Sub("old.sf2").c_str(), &failure), -1);
  EXPECT_EQ(failure.name, "old.sf2");
  EXPECT_EQ(failure.reason, "version 1.01: only SoundFont 2 banks are read");
  EXPECT_FALSE(FileExists(samples + "/old.sf2"));
  EXPECT_EQ(pool->GetNameListSize(), 0);
  // The good bank of the same name imports afterwards.
  WriteFile(library.Sub("old.sf2"), fixtures::SoundFontBytes(fixtures::TestSoundFont()));
  EXPECT_EQ(pool->ImportSample(library.Sub("old.sf2").c_str()), 0);
  EXPECT_EQ(pool->GetNameListSize(), 2);
}
