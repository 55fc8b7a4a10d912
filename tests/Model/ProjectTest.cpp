/*
 * Exercises a Project built directly, without the loader: its defaults, saving and restoring, MIDI
 * device, tempo taps and nudges, purges and status lines. Load wraps XML sections and feeds them
 * to the persistency service, while ProjectSection parses what the service saves. Neither is given
 * the project, so one has to be alive before they are called. The fakes for clock, MIDI outputs
 * and status are installed globally ahead of the Project that uses them and are taken out again
 * with a null pointer.
 */
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/I_MidiOutputs.h"
#include "Model/Project/Project.h"
#include "Model/Project/SyncMaster.h"
#include "Model/Status.h"
#include "Model/Samples/SamplePool.h"
#include "ModelTestSupport.h"
#include "System/FileSystem/Path.h"
#include "System/System.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <tinyxml2.h>

using namespace ModelTest;

namespace {

// A clock that moves only when a test sets now, in milliseconds, which makes tap intervals exact.
// The memory calls go straight to the C library.
class ClockSystem : public System {
public:
  int32_t GetClock() override { return now; }
  int32_t GetBatteryLevel() override { return -1; }
  void* Malloc(size_t size) override { return std::malloc(size); }
  void Free(void* pointer) override { std::free(pointer); }
  void Memset(void* pointer, int value, size_t size) override { std::memset(pointer, value, size); }
  void* Memcpy(void* destination, const void* source, size_t size) override {
    return std::memcpy(destination, source, size);
  }
  void PostQuitMessage() override {}
  int32_t now = 0;
};

// Offers two outputs and remembers the last name passed to SetDeviceName, so a test can see what
// the project chose.
class FakeOutputs : public I_MidiOutputs {
public:
  int GetOutputCount() override { return 2; }
  const char* GetOutputName(int index) override { return index == 0 ? "Serial" : "USB Port"; }
  void SetDeviceName(const char* name) override { chosen = name; }
  std::string chosen;
};

class ProjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallServices();
    ResetSingletons();
    Path::SetAlias("samples", dir.Sub("samples").c_str());
    MakeDir(dir.Sub("samples"));
  }
  // The sample pool and the table ratio outlive the Project of a test, so what one test loaded or
  // restored would otherwise reach the next.
  void TearDown() override {
    SamplePool::GetInstance()->Reset();
    SyncMaster::GetInstance()->SetTableRatio(1);
  }
  // Sections are passed on in the order given, which matters to the test that puts the instrument
  // bank ahead of the project.
  bool Load(const std::string& sections) {
    std::string text = Wrap(sections);
    return PersistencyService::GetInstance()->LoadFromMemory(text.data(), text.size());
  }
  // The PROJECT section as the service writes it.
  static tinyxml2::XMLElement* ProjectSection(tinyxml2::XMLDocument& document) {
    // The returned element belongs to the document, so the caller must keep the document alive
    // while using it.
    std::string text = PersistencyService::GetInstance()->SaveToString();
    document.Parse(text.c_str());
    return document.FirstChildElement("VELMORA")->FirstChildElement("PROJECT");
  }

  TempDir dir;
};

} // namespace

TEST_F(ProjectTest, ANewProjectSavesItsDefaults) {
  FakeOutputs outputs;
  I_MidiOutputs::Install(&outputs);
  Project project;
  // The outputs are needed only while the project is built: the device defaults to the first one,
  // and its name is still saved as Serial after they are gone.
  I_MidiOutputs::Install(nullptr);
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* section = ProjectSection(document);
  ASSERT_NE(section, nullptr);
  EXPECT_STREQ(section->Attribute("VERSION"), "1.3");
  // A table ratio of 1 is left out of the file rather than written.
  EXPECT_EQ(section->Attribute("TABLERATIO"), nullptr);
  const char* names[] = {"tempo", "master", "wrap", "transpose", "midi"};
  const char* values[] = {"138", "100", "false", "0", "Serial"};
  tinyxml2::XMLElement* parameter = section->FirstChildElement();
  // The order of the parameters is checked as well as their values, and after the fifth there must
  // be no further element.
  for (int i = 0; i < 5; i++) {
    ASSERT_NE(parameter, nullptr);
    EXPECT_STREQ(parameter->Name(), "PARAMETER");
    EXPECT_STREQ(parameter->Attribute("NAME"), names[i]);
    EXPECT_STREQ(parameter->Attribute("VALUE"), values[i]);
    parameter = parameter->NextSiblingElement();
  }
  EXPECT_EQ(parameter, nullptr);
}

TEST_F(ProjectTest, WithoutMidiServiceTheDeviceIsNone) {
  Project project;
  EXPECT_STREQ(project.FindVariable(VAR_MIDIDEVICE)->GetString(), "(null)");
}

TEST_F(ProjectTest, ChoosingAMidiDeviceTellsTheService) {
  FakeOutputs outputs;
  I_MidiOutputs::Install(&outputs);
  {
    Project project;
    // Index 1 is the second fake output; the service is told its name, not the index.
    project.FindVariable(VAR_MIDIDEVICE)->SetInt(1, true);
    EXPECT_EQ(outputs.chosen, "USB Port");
  }
  I_MidiOutputs::Install(nullptr);
}

TEST_F(ProjectTest, VersionAndTableRatioFollowTheProjectElement) {
  struct Case {
    const char* attributes;
    int version;
    int ratio;
  };
  // The version is held in hundredths, so 1.3 reads as 130. Without a VERSION the file counts as
  // 32, and at 32 the ratio defaults to 2, while from 0.33 on it defaults to 1. A TABLERATIO
  // attribute overrides that default, except that 0 becomes 1.
  const Case cases[] = {
      {"VERSION=\"1.3\"", 130, 1},
      {"VERSION=\"1.2\"", 120, 1},
      {"", 32, 2},
      {"VERSION=\"0.32\"", 32, 2},
      {"VERSION=\"0.33\"", 33, 1},
      {"TABLERATIO=\"3\"", 32, 3},
      {"VERSION=\"1.3\" TABLERATIO=\"4\"", 130, 4},
      {"VERSION=\"1.3\" TABLERATIO=\"0\"", 130, 1},
  };
  for (const Case& c : cases) {
    Project project;
    ASSERT_TRUE(Load(std::string("<PROJECT ") + c.attributes + "/>"));
    EXPECT_EQ(project.GetRestoredVersion(), c.version) << c.attributes;
    EXPECT_EQ(SyncMaster::GetInstance()->GetTableRatio(), c.ratio) << c.attributes;
  }
  // A project built afterwards starts from ratio 1 again.
  Project fresh;
  EXPECT_EQ(SyncMaster::GetInstance()->GetTableRatio(), 1);
}

TEST_F(ProjectTest, TableRatioOtherThanOneIsSaved) {
  Project project;
  ASSERT_TRUE(Load("<PROJECT VERSION=\"1.3\" TABLERATIO=\"2\"/>"));
  tinyxml2::XMLDocument document;
  EXPECT_STREQ(ProjectSection(document)->Attribute("TABLERATIO"), "2");
}

TEST_F(ProjectTest, ParametersAreRestoredByNameWhateverTheElement) {
  Project project;
  // The element name does not matter, so X still sets the master volume, but the parameter name is
  // matched by case: "Wrap" does not set wrap, which stays false. An unknown or absent name is
  // skipped without failing the load.
  ASSERT_TRUE(Load("<PROJECT VERSION=\"1.3\">"
                   "<PARAMETER NAME=\"tempo\" VALUE=\"175\"/><X NAME=\"master\" VALUE=\"55\"/>"
                   "<PARAMETER NAME=\"Wrap\" VALUE=\"true\"/><PARAMETER NAME=\"transpose\" VALUE=\"-12\"/>"
                   "<PARAMETER NAME=\"bogus\" VALUE=\"1\"/><PARAMETER VALUE=\"1\"/>"
                   "</PROJECT>"));
  EXPECT_EQ(project.GetTempo(), 175);
  EXPECT_EQ(project.GetMasterVolume(), 55);
  EXPECT_FALSE(project.GetWrap());
  EXPECT_EQ(project.GetTranspose(), -12);
}

TEST_F(ProjectTest, TransposeAbove128IsReadAsItsOffset) {
  Project project;
  // 0x85 is 133, and 133 - 128 gives 5. The value 128 itself is returned unchanged, so the offset
  // starts at 129.
  project.FindVariable(VAR_TRANSPOSE)->SetInt(0x85);
  EXPECT_EQ(project.GetTranspose(), 5);
  project.FindVariable(VAR_TRANSPOSE)->SetInt(128);
  EXPECT_EQ(project.GetTranspose(), 128);
}

TEST_F(ProjectTest, TempoNudgeFadesOneBeatPerDecay) {
  Project project;
  // The nudge is added on top of the tempo of 138 and each decay moves it one step towards zero
  // from either side: 3 gives 141, 140, 139, 138 and stays there, while -3 gives 136 after one
  // decay.
  project.NudgeTempo(3);
  EXPECT_EQ(project.GetTempo(), 141);
  project.DecayTempoNudge();
  EXPECT_EQ(project.GetTempo(), 140);
  project.DecayTempoNudge();
  project.DecayTempoNudge();
  EXPECT_EQ(project.GetTempo(), 138);
  project.DecayTempoNudge();
  EXPECT_EQ(project.GetTempo(), 138);
  project.NudgeTempo(-3);
  project.DecayTempoNudge();
  EXPECT_EQ(project.GetTempo(), 136);
}

TEST_F(ProjectTest, TapTempoFollowsTheLastTaps) {
  ClockSystem clock;
  System::Install(&clock);
  {
    Project project;
    Variable* tempo = project.FindVariable(VAR_TEMPO);
    std::vector<int> tempos;
    for (int time : {0, 500, 1000, 1500}) {
      clock.now = time;
      project.OnTempoTap();
      tempos.push_back(tempo->GetInt());
    }
    // The first tap only starts the count, so the default 138 remains. Each later tap comes 500 ms
    // after the one before, and 60000 / 500 is 120.
    EXPECT_EQ(tempos, (std::vector<int>{138, 120, 120, 120}));
    // 2000 ms after the last tap is 30 bpm: the count restarts, the tempo stays.
    clock.now = 3500;
    project.OnTempoTap();
    EXPECT_EQ(tempo->GetInt(), 120);
    // Counting from the restart at 3500, one interval of 400 ms gives 60000 / 400 = 150.
    clock.now = 3500 + 400;
    project.OnTempoTap();
    EXPECT_EQ(tempo->GetInt(), 150);
    // A second tap in the same millisecond is a bounce.
    project.OnTempoTap();
    EXPECT_EQ(tempo->GetInt(), 150);
    // Two intervals of 400 and 600 ms average 500 ms, hence 120. Had the bounce been counted, the
    // same 1000 ms would be spread over three intervals and give 180.
    clock.now = 3500 + 400 + 600;
    project.OnTempoTap();
    EXPECT_EQ(tempo->GetInt(), 120);
  }
  System::Install(nullptr);
}

TEST_F(ProjectTest, SequencerPurgeEmptiesChainsAndPhrasesNothingNames) {
  Project project;
  Song* song = project.GetSong();
  // Each chain and phrase owns 16 steps, so the index is number * 16 + step. The song names chain
  // 0x01, which names phrase 0x10, and these two must survive. Chain 0x20 names phrase 0x11 but no
  // song position names that chain, so both are emptied. Chain 0x21 goes as well, although the
  // phrase it names stays in use through chain 0x01.
  song->data[0] = 0x01;
  song->chain->data[0x01 * 16 + 0] = 0x10;
  song->chain->data[0x20 * 16 + 3] = 0x11;
  song->chain->transpose[0x20 * 16 + 3] = 5;
  song->chain->data[0x21 * 16 + 0] = 0x10;
  song->phrase->note[0x10 * 16] = 60;
  song->phrase->note[0x11 * 16] = 61;
  song->phrase->cmd1[0x11 * 16] = FourCC("VOLM");
  song->phrase->param1[0x11 * 16] = 3;
  project.PurgeSequencer();
  EXPECT_TRUE(song->chain->IsUsed(0x01));
  EXPECT_FALSE(song->chain->IsUsed(0x20));
  // Emptied steps return to their blank values: 0xFF for a chain entry or a note, 0 for transposes
  // and parameters, and "----" for commands.
  EXPECT_EQ(song->chain->data[0x20 * 16 + 3], 0xFF);
  EXPECT_EQ(song->chain->transpose[0x20 * 16 + 3], 0);
  EXPECT_EQ(song->chain->data[0x21 * 16], 0xFF);
  EXPECT_EQ(song->phrase->note[0x10 * 16], 60);
  EXPECT_TRUE(song->phrase->IsUsed(0x10));
  EXPECT_EQ(song->phrase->note[0x11 * 16], 0xFF);
  EXPECT_EQ(song->phrase->cmd1[0x11 * 16], FourCC("----"));
  EXPECT_EQ(song->phrase->param1[0x11 * 16], 0);
}

TEST_F(ProjectTest, InstrumentPurgeResetsUnusedInstrumentsAndDeletesUnusedSamples) {
  for (int i = 0; i < 4; i++) {
    WriteFile(dir.Sub("samples/s" + std::to_string(i) + ".wav"), SawWav(10 + i));
  }
  SamplePool::GetInstance()->Load();
  Project project;
  InstrumentBank* bank = project.GetInstrumentBank();
  auto sample = [&](int i) { return static_cast<SampleInstrument*>(bank->GetInstrument(i)); };
  // Instrument 0 holds sample 2 and is named by a phrase below. Instrument 1 holds sample 0 but no
  // phrase names it, so it has to be reset and its sample no longer counts as used.
  sample(0)->SetSample(2);
  sample(1)->SetSample(0);
  sample(1)->FindVariable(SIP_VOLUME)->SetInt(9);
  bank->GetInstrument(0x81)->FindVariable(MIP_VOLUME)->SetInt(9);
  project.GetSong()->phrase->instr[5] = 0x00;
  project.GetSong()->phrase->instr[6] = 0x90;
  // With false the instruments are reset but the pool keeps all four samples.
  project.PurgeInstruments(false);
  EXPECT_EQ(sample(0)->GetSample(), 2);
  EXPECT_TRUE(sample(1)->IsEmpty());
  EXPECT_EQ(sample(1)->FindVariable(SIP_VOLUME)->GetInt(), 0x80);
  // MIDI instruments have nothing to purge.
  EXPECT_EQ(bank->GetInstrument(0x81)->FindVariable(MIP_VOLUME)->GetInt(), 9);
  EXPECT_EQ(SamplePool::GetInstance()->GetNameListSize(), 4);

  // With true the samples that no instrument uses leave both the pool and the disk. Only s2.wav
  // remains, so it moves from index 2 to 0 and instrument 0 has to follow it.
  project.PurgeInstruments(true);
  ASSERT_EQ(SamplePool::GetInstance()->GetNameListSize(), 1);
  EXPECT_STREQ(SamplePool::GetInstance()->GetNameList()[0], "s2.wav");
  EXPECT_EQ(sample(0)->GetSample(), 0);
  EXPECT_STREQ(sample(0)->GetName(), "s2.wav");
  EXPECT_FALSE(FileExists(dir.Sub("samples/s0.wav")));
  EXPECT_FALSE(FileExists(dir.Sub("samples/s1.wav")));
  EXPECT_TRUE(FileExists(dir.Sub("samples/s2.wav")));
  EXPECT_FALSE(FileExists(dir.Sub("samples/s3.wav")));
}

TEST_F(ProjectTest, InstrumentBankBeforeProjectIsRestoredAsAnOldFile) {
  Project project;
  // The bank is read before the project's version is known, so the 1.3 that follows comes too late
  // and the old meaning applies: the crushdrive value 2 ends up in the volume, and the volume
  // value 1 in the crush volume.
  ASSERT_TRUE(Load("<INSTRUMENTBANK><INSTRUMENT ID=\"00\" TYPE=\"Sample\">"
                   "<PARAM NAME=\"crush\" VALUE=\"4\"/><PARAM NAME=\"volume\" VALUE=\"1\"/>"
                   "<PARAM NAME=\"crushdrive\" VALUE=\"2\"/></INSTRUMENT></INSTRUMENTBANK>"
                   "<PROJECT VERSION=\"1.3\"/>"));
  I_Instrument* instrument = project.GetInstrumentBank()->GetInstrument(0);
  EXPECT_EQ(instrument->FindVariable(SIP_VOLUME)->GetInt(), 2);
  EXPECT_EQ(instrument->FindVariable(SIP_CRUSHVOL)->GetInt(), 1);
}

TEST_F(ProjectTest, VersionsReadTheSameUnderACommaDecimalLocale) {
  TempDir locales;
  if (!UseCommaLocale(locales)) {
    GTEST_SKIP() << "no locale with a comma decimal separator can be had here";
  }
  EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");
  {
    Project project;
    // A number parser that follows the locale would stop at the dot in "1.2" and read 1, so a
    // result of 120 shows that the decimal separator plays no part.
    EXPECT_TRUE(Load("<PROJECT VERSION=\"1.2\"/>"));
    EXPECT_EQ(project.GetRestoredVersion(), 120);
    EXPECT_EQ(SyncMaster::GetInstance()->GetTableRatio(), 1);
    tinyxml2::XMLDocument document;
    EXPECT_STREQ(ProjectSection(document)->Attribute("VERSION"), "1.3");
  }
  // The locale belongs to the whole process, so it is set back for the tests that run afterwards.
  std::setlocale(LC_ALL, "C");
}

namespace {

class StatusLines : public Status {
public:
  void Print(const char* text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

} // namespace

TEST_F(ProjectTest, BuildingAndRestoringReportProgressOnTheStatusLine) {
  // Installed before the Project is built, so that lines printed during construction are collected
  // along with those of the restore. The comparison below covers their order and number too.
  StatusLines status;
  Status::Install(&status);
  {
    Project project;
    ASSERT_TRUE(Load("<PROJECT VERSION=\"1.3\"/><SONG/>"));
  }
  Status::Install(nullptr);
  EXPECT_EQ(status.lines,
            (std::vector<std::string>{"About to load project", "Restoring allocation"}));
}
