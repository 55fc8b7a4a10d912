/*
 * Exercises sample and MIDI instruments, the bank that holds them, and their ties to the sample
 * pool, the playback engine and saved projects. The fixture loads generated wave files into the
 * pool and feeds XML text through the persistency service, and the tests then read the results
 * from the bank's instruments. A fake engine logs the calls that instruments hand over, which
 * shows what reaches it and what is held back. The tests touch process-wide state: the pool, the
 * installed engine, the notification switch of watched variables and the configuration. Samples
 * must therefore be loaded before an instrument picks one by index, and an installed engine must
 * be removed again.
 */
#include "Model/Instruments/I_SampleEngine.h"
#include "Model/Instruments/InstrumentBank.h"
#include "Model/Instruments/MidiInstrument.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/Project.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Samples/SoundSource.h"
#include "SamplePoolFixture.h"
#include "System/Config.h"

#include <tinyxml2.h>

using namespace ModelTest;

namespace {

class InstrumentTest : public SamplePoolFixture {
protected:
  // A test that ends between Disable and Enable would otherwise leave notifications off for the
  // tests that run after it.
  void TearDown() override {
    WatchedVariable::Enable();
    SamplePoolFixture::TearDown();
  }

  // Samples named name with frames frames, loaded into the pool in name order.
  void LoadSamples(const std::vector<std::pair<std::string, int>>& files) {
    // Tests address samples by pool index, so they list files in name order: with kick.wav and
    // snare.wav, index 0 is kick.wav and index 1 is snare.wav.
    for (auto& f : files) {
      WriteFile(samples + "/" + f.first, SawWav(f.second));
    }
    SamplePool::GetInstance()->Load();
  }

  // Restores an INSTRUMENTBANK section after a PROJECT section of that version (none when
  // version is null); a Project must exist for the version to be read.
  void Restore(const std::string& content, const char* version = "1.3") {
    // A null version gives an empty string, so the text then holds the bank section with no
    // PROJECT element before it.
    std::string project = version != nullptr
                              ? std::string("<PROJECT VERSION=\"") + version + "\"/>"
                              : std::string();
    std::string text = Wrap(project + "<INSTRUMENTBANK>" + content + "</INSTRUMENTBANK>");
    // A failing ASSERT returns from this helper alone: the test is marked as failed, but the
    // caller still goes on with its own checks.
    ASSERT_TRUE(PersistencyService::GetInstance()->LoadFromMemory(text.data(), text.size()));
  }

  // The cast is unchecked, so slot i must hold a sample instrument. In a new bank these are slots
  // 0 to 0x7F, with MIDI instruments from 0x80 to 0x8F. A restore or a clone can change the kind
  // in a slot, which is why one test asserts GetType before casting slot 0x86.
  static SampleInstrument* Sample(InstrumentBank& bank, int i) {
    return static_cast<SampleInstrument*>(bank.GetInstrument(i));
  }
  // The found variable is dereferenced directly, so id must be one that this kind of instrument
  // has: a SIP_ code for sample instruments, a MIP_ code for MIDI instruments.
  static int Int(I_Instrument* instrument, uint32_t id) {
    return instrument->FindVariable(id)->GetInt();
  }
};

// Records the calls the instruments hand over to the engine.
class FakeEngine : public I_SampleEngine {
public:
  // Logs bank index, channel, note and whether the instrument is new, as in "start 7 3 48 new".
  // std::to_string promotes the unsigned char note to a number, so 48 is logged as digits and not
  // as the character it encodes.
  bool Start(SampleInstrument& instrument, int channel, unsigned char note, bool newInstrument) override {
    calls.push_back("start " + std::to_string(instrument.GetBankIndex()) + " " +
                    std::to_string(channel) + " " + std::to_string(note) + " " +
                    (newInstrument ? "new" : "old"));
    return true;
  }
  bool Render(SampleInstrument& instrument, int channel, int32_t* buffer, int size, bool,
              MixForm& form) override {
    form.mono = false;
    calls.push_back("render " + std::to_string(instrument.GetBankIndex()) + " " +
                    std::to_string(channel));
    // Leaves a trace in the caller's memory, so that a test can tell that both buffer and size
    // arrived: rendering with size 2 sets buffer[0] to 2.
    buffer[0] = size;
    return true;
  }
  void ProcessCommand(SampleInstrument&, int, uint32_t command, unsigned short value) override {
    // The code is logged as its letters and the value in decimal, so PTCH with 0x0102 becomes
    // "command PTCH 258".
    calls.push_back("command " + FourCCText(command) + " " + std::to_string(value));
  }
  void OnBankStart() override { calls.push_back("bank start"); }
  int GetVoiceNote(const SampleInstrument&, int channel) const override { return channel; }
  // Entries are in call order, and one test compares the whole vector, so an extra, lost or
  // reordered call fails it.
  std::vector<std::string> calls;
};

} // namespace

// Walks the instrument's linked variable list in step with a table of 23 rows, so a parameter that
// is added, removed or moved fails here. The order matters because a save writes the parameters in
// it.
TEST_F(InstrumentTest, SampleInstrumentParametersComeInSaveOrderWithTheirDefaults) {
  SampleInstrument instrument(5);
  struct Expected {
    const char* name;
    uint32_t id;
    const char* text;
  };
  // Each row holds name, code and default as text. GetString covers the different kinds of
  // variable: a number in decimal, a choice as its list text, a boolean as true or false, and an
  // unset sample as "(null)".
  const Expected expected[] = {
      {"sample", FourCC("SMPL"), "(null)"},     {"volume", FourCC("VOLM"), "128"},
      {"interpol", FourCC("INTP"), "linear"},   {"crush", FourCC("CRSH"), "16"},
      {"crushdrive", FourCC("CRSV"), "255"},    {"downsample", FourCC("DSPL"), "0"},
      {"root note", FourCC("ROOT"), "60"},      {"fine tune", FourCC("FNTN"), "127"},
      {"pan", FourCC("PAN_"), "127"},           {"filter cut", FourCC("FCUT"), "255"},
      {"filter res", FourCC("FRES"), "0"},      {"filter type", FourCC("FMIX"), "0"},
      {"filter mode", FourCC("FIMO"), "original"}, {"attenuate", FourCC("FIAT"), "255"},
      {"start", FourCC("STRT"), "0"},           {"loopmode", FourCC("LMOD"), "none"},
      {"slices", FourCC("SLCS"), "1"},          {"loopstart", FourCC("LSTA"), "0"},
      {"end", FourCC("END_"), "0"},             {"table", FourCC("TABL"), "-1"},
      {"table automation", FourCC("TBLA"), "false"}, {"feedback tune", FourCC("FBTU"), "176"},
      {"feedback mix", FourCC("FBMX"), "0"},
  };
  auto* node = instrument.Head();
  for (const Expected& e : expected) {
    // Stops the test when the list is shorter than the table, before the lines below would follow
    // a null node.
    ASSERT_NE(node, nullptr) << e.name;
    EXPECT_STREQ(node->item->GetName(), e.name);
    EXPECT_EQ(node->item->GetID(), e.id) << e.name;
    EXPECT_STREQ(node->item->GetString(), e.text) << e.name;
    node = node->next;
  }
  // After 23 rows the list must end too; a node left over would be a parameter that the table does
  // not know.
  EXPECT_EQ(node, nullptr);
  // The first letter goes into the lowest byte: S is 0x53, M is 0x4D, P is 0x50 and L is 0x4C,
  // which gives 0x4C504D53.
  EXPECT_EQ(FourCC("SMPL"), 0x4C504D53u);
  EXPECT_TRUE(instrument.IsEmpty());
  EXPECT_FALSE(instrument.IsInitialized());
  EXPECT_EQ(instrument.GetType(), IT_SAMPLE);
  EXPECT_EQ(instrument.GetBankIndex(), 5);
  EXPECT_EQ(instrument.GetTable(), -1);
  EXPECT_FALSE(instrument.Init());
}

TEST_F(InstrumentTest, ChoiceParametersOfferTheirValues) {
  SampleInstrument instrument;
  Variable* mode = instrument.FindVariable(SIP_LOOPMODE);
  const char* modes[] = {"none", "loop", "ping pong", "oscillator", "looper sync", "slicer"};
  // Must hold before the loop reads the list, which would otherwise run past the end of a shorter
  // one.
  ASSERT_EQ(mode->GetListSize(), 6);
  for (int i = 0; i < 6; i++) {
    EXPECT_STREQ(mode->GetListPointer()[i], modes[i]);
  }
  Variable* filter = instrument.FindVariable(SIP_FILTMODE);
  // Setting a choice by text looks the text up in the list and keeps its position, so GetInt then
  // gives the matching enumeration value.
  filter->SetString("bassy");
  EXPECT_EQ(filter->GetInt(), FM_BASSY);
  instrument.FindVariable(SIP_INTERPOLATION)->SetString("none");
  EXPECT_EQ(instrument.FindVariable(SIP_INTERPOLATION)->GetInt(), INT_NONE);
  // 129 and 128 lie on either side of the limit: 129 comes back from GetTable as -1, the same
  // answer as for an instrument left at its default, while 128 comes back unchanged.
  instrument.FindVariable(SIP_TABLE)->SetInt(129);
  EXPECT_EQ(instrument.GetTable(), -1);
  instrument.FindVariable(SIP_TABLE)->SetInt(128);
  EXPECT_EQ(instrument.GetTable(), 128);
}

TEST_F(InstrumentTest, MidiInstrumentsOfTheBankSitOnChannelsOneToSixteen) {
  InstrumentBank bank;
  // Channels are stored from 0 but named from 1. Slot 0x80 holds channel 0 and is called "MIDI CH
  // 01"; slot 0x8F holds 0x8F - 0x80 = 15 and is called "MIDI CH 16".
  for (int i = 0x80; i < 0x90; i++) {
    I_Instrument* instrument = bank.GetInstrument(i);
    ASSERT_EQ(instrument->GetType(), IT_MIDI);
    EXPECT_EQ(Int(instrument, MIP_CHANNEL), i - 0x80);
    // Unlike a sample instrument, a MIDI instrument needs no source: in a new bank it already
    // counts as filled and ready.
    EXPECT_FALSE(instrument->IsEmpty());
    EXPECT_TRUE(instrument->IsInitialized());
  }
  EXPECT_STREQ(bank.GetInstrument(0x80)->GetName(), "MIDI CH 01");
  EXPECT_STREQ(bank.GetInstrument(0x8F)->GetName(), "MIDI CH 16");
  I_Instrument* midi = bank.GetInstrument(0x83);
  const char* names[] = {"channel", "note length", "volume", "table", "table automation"};
  const char* values[] = {"3", "0", "255", "-1", "false"};
  int i = 0;
  for (auto* node = midi->Head(); node != nullptr; node = node->next, i++) {
    // Has to come before the two lookups, since names and values have five entries and a sixth
    // variable would read past them.
    ASSERT_LT(i, 5);
    EXPECT_STREQ(node->item->GetName(), names[i]);
    EXPECT_STREQ(node->item->GetString(), values[i]);
  }
  EXPECT_EQ(i, 5);
  EXPECT_TRUE(midi->Start(0, 60, true));
  // A MIDI instrument yields no audio, so Render answers false; with size 0 a null buffer will do.
  EXPECT_FALSE(midi->Render(0, nullptr, 0, true));
}

TEST_F(InstrumentTest, ChoosingASampleSetsEndToItsFramesAndResetsStartAndLoopStart) {
  LoadSamples({{"kick.wav", 1000}, {"snare.wav", 250}});
  SampleInstrument instrument;
  // Start and loop start are moved off 0 first, so that the zeros checked below must come from
  // SetSample and not from the defaults.
  instrument.FindVariable(SIP_START)->SetInt(40);
  instrument.FindVariable(SIP_LOOPSTART)->SetInt(50);
  instrument.SetSample(1);
  EXPECT_STREQ(instrument.GetName(), "snare.wav");
  EXPECT_EQ(Int(&instrument, SIP_END), 250);
  EXPECT_EQ(Int(&instrument, SIP_START), 0);
  EXPECT_EQ(Int(&instrument, SIP_LOOPSTART), 0);
  EXPECT_TRUE(instrument.IsInitialized());
  EXPECT_EQ(instrument.GetSampleSize(), 250);
  // Index -1 takes the sample away again: end falls from 250 to 0, and the size with it.
  instrument.SetSample(-1);
  EXPECT_EQ(Int(&instrument, SIP_END), 0);
  EXPECT_EQ(instrument.GetSampleSize(), 0);
}

TEST_F(InstrumentTest, ASampleChangeWhilePlayingWaitsForTheNextStart) {
  LoadSamples({{"a.wav", 100}, {"b.wav", 300}});
  SampleInstrument instrument;
  instrument.SetSample(0);
  // This test installs no engine, so Start answers false, yet the instrument counts as playing.
  // Whether it plays does not depend on the engine's answer.
  EXPECT_FALSE(instrument.Start(0, 60, true));
  EXPECT_TRUE(instrument.IsPlaying());
  // Because the instrument is playing, the choice is only noted. End stays at the 100 frames of
  // a.wav until the next Start takes b.wav over and sets it to 300.
  instrument.SetSample(1);
  EXPECT_TRUE(instrument.IsSampleChangePending());
  EXPECT_EQ(Int(&instrument, SIP_END), 100);
  // Passes false for a new instrument on purpose: a pending sample change is carried out even when
  // the same instrument is started again.
  instrument.Start(0, 60, false);
  EXPECT_FALSE(instrument.IsSampleChangePending());
  EXPECT_EQ(Int(&instrument, SIP_END), 300);
  instrument.Stop(0);
  EXPECT_FALSE(instrument.IsPlaying());
}

TEST_F(InstrumentTest, VoiceWorkGoesToTheInstalledEngineOnlyWithABoundSource) {
  LoadSamples({{"a.wav", 100}});
  FakeEngine engine;
  // The engine is a local object, so Install(nullptr) must run before this test returns. No ASSERT
  // stands in between, because an early return would leave a pointer to a destroyed engine
  // installed.
  I_SampleEngine::Install(&engine);
  InstrumentBank bank;
  SampleInstrument* empty = Sample(bank, 2);
  SampleInstrument* playing = Sample(bank, 7);
  playing->SetSample(0);
  int32_t buffer[4] = {0, 0, 0, 0};
  // Slot 2 has no sample, so Start, Render and ProcessCommand are all held back by the instrument
  // and the log stays empty.
  EXPECT_FALSE(empty->Start(1, 60, true));
  EXPECT_FALSE(empty->Render(1, buffer, 2, true));
  empty->ProcessCommand(1, FourCC("VOLM"), 3);
  EXPECT_TRUE(engine.calls.empty());

  EXPECT_TRUE(playing->Start(3, 48, true));
  EXPECT_TRUE(playing->Render(3, buffer, 2, true));
  EXPECT_EQ(buffer[0], 2);
  playing->ProcessCommand(3, FourCC("PTCH"), 0x0102);
  // The size for a channel is that of the bound source, 100 frames, and asking for it adds nothing
  // to the log.
  EXPECT_EQ(playing->GetSampleSize(3), 100);
  // One start of the bank reaches the engine as one call, however many instruments the bank holds.
  bank.OnStart();
  I_SampleEngine::Install(nullptr);
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"start 7 3 48 new", "render 7 3",
                                                    "command PTCH 258", "bank start"}));
  // A bound source is not enough: without an engine Start answers false.
  EXPECT_FALSE(playing->Start(3, 48, true));
}

TEST_F(InstrumentTest, TableStateIsKeptAndClearedOnStart) {
  SampleInstrument instrument;
  TableSaveState state{};
  state.hopCount[3][2] = 7;
  state.position[1] = 9;
  instrument.SetTableState(state);
  // Starts zeroed, so the 7 and the 9 read below can only come from the instrument.
  TableSaveState copy{};
  instrument.GetTableState(copy);
  EXPECT_EQ(copy.hopCount[3][2], 7);
  EXPECT_EQ(copy.position[1], 9);
  instrument.OnStart();
  // Reads into the same copy, which still holds 7 and 9; the zeros show that OnStart cleared the
  // instrument's own state and that the read overwrites old contents.
  instrument.GetTableState(copy);
  EXPECT_EQ(copy.hopCount[3][2], 0);
  EXPECT_EQ(copy.position[1], 0);
}

TEST_F(InstrumentTest, PurgeRestoresEveryDefaultAndUnbindsTheSource) {
  LoadSamples({{"a.wav", 100}});
  SampleInstrument instrument;
  instrument.SetSample(0);
  instrument.FindVariable(SIP_VOLUME)->SetInt(3);
  instrument.FindVariable(SIP_LOOPMODE)->SetInt(LM_PINGPONG);
  // Sample, volume and loop mode are off their defaults at this point. Purge must also undo what
  // choosing the sample brought along, so end goes from 100 back to 0.
  instrument.Purge();
  EXPECT_TRUE(instrument.IsEmpty());
  EXPECT_FALSE(instrument.IsInitialized());
  EXPECT_EQ(Int(&instrument, SIP_VOLUME), 0x80);
  EXPECT_EQ(Int(&instrument, SIP_LOOPMODE), LM_NONE);
  EXPECT_EQ(Int(&instrument, SIP_END), 0);
}

TEST_F(InstrumentTest, DefaultSamplesLeaveInstrumentsAsChoosingTheSampleWould) {
  LoadSamples({{"a.wav", 100}, {"b.wav", 2000}});
  InstrumentBank bank;
  // As while a project without save file is loaded.
  WatchedVariable::Disable();
  // Slots take the samples in pool order until the pool runs out: slot 0 gets sample 0, slot 1
  // gets sample 1 and slot 2 stays at -1. Notifications are off here, so the checks below make
  // sure that after Init the loop points still match those of SetSample, such as end 2000 for
  // b.wav.
  bank.AssignDefaultSamples();
  bank.Init();
  WatchedVariable::Enable();
  EXPECT_EQ(Sample(bank, 0)->GetSample(), 0);
  EXPECT_EQ(Sample(bank, 1)->GetSample(), 1);
  EXPECT_EQ(Sample(bank, 2)->GetSample(), -1);
  EXPECT_EQ(Int(Sample(bank, 0), SIP_END), 100);
  EXPECT_EQ(Int(Sample(bank, 1), SIP_END), 2000);
  EXPECT_EQ(Int(Sample(bank, 1), SIP_START), 0);
  EXPECT_EQ(Int(Sample(bank, 1), SIP_LOOPSTART), 0);
  EXPECT_TRUE(Sample(bank, 1)->IsInitialized());
  EXPECT_FALSE(Sample(bank, 2)->IsInitialized());
}

TEST_F(InstrumentTest, SaveWritesNonEmptySampleInstrumentsAndEveryMidiInstrument) {
  LoadSamples({{"a.wav", 10}, {"b.wav", 10}});
  InstrumentBank bank;
  // Slot 3 is the one sample instrument in use, so the other 127 sample slots must be absent from
  // the saved section.
  Sample(bank, 3)->SetSample(1);
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* root = document.NewElement("VELMORA");
  // The document owns its elements and frees them with itself; the bank adds its INSTRUMENTBANK
  // section below this root.
  document.InsertEndChild(root);
  bank.Save(root);
  std::vector<std::string> ids;
  for (auto* node = root->FirstChildElement("INSTRUMENTBANK")->FirstChildElement(); node != nullptr;
       node = node->NextSiblingElement()) {
    EXPECT_STREQ(node->Name(), "INSTRUMENT");
    ids.push_back(std::string(node->Attribute("ID")) + " " + node->Attribute("TYPE"));
    int params = 0;
    for (auto* p = node->FirstChildElement(); p != nullptr; p = p->NextSiblingElement()) {
      EXPECT_STREQ(p->Name(), "PARAM");
      params++;
    }
    // The ID was pushed just above, so a size of 1 means the first element: the sample instrument
    // with 23 parameters. The MIDI instruments after it have five.
    EXPECT_EQ(params, ids.size() == 1 ? 23 : 5);
  }
  // IDs are saved as two uppercase hexadecimal digits. Together with the MIDI slots 80 to 8F this
  // makes 17 entries, in slot order.
  std::vector<std::string> expected = {"03 Sample"};
  for (int i = 0x80; i < 0x90; i++) {
    char id[16];
    std::snprintf(id, sizeof(id), "%02X Midi", i);
    expected.push_back(id);
  }
  EXPECT_EQ(ids, expected);
  auto* first = root->FirstChildElement("INSTRUMENTBANK")->FirstChildElement()->FirstChildElement();
  // The sample is saved by file name and not by its index 1, so a saved project does not depend on
  // the order of the pool.
  EXPECT_STREQ(first->Attribute("NAME"), "sample");
  EXPECT_STREQ(first->Attribute("VALUE"), "b.wav");
}

TEST_F(InstrumentTest, RestoreFindsSamplesByNameAndAppliesTheRestoreRules) {
  // A.wav and a.wav differ in case alone, so this test needs a file system that tells them apart.
  // They give pool indices 0 and 1, with kick.wav at 2.
  LoadSamples({{"A.wav", 10}, {"a.wav", 20}, {"kick.wav", 30}});
  Project project;
  InstrumentBank& bank = *project.GetInstrumentBank();
  WatchedVariable::Disable();
  // IDs are read as hexadecimal, so "10" is slot 0x10. A parameter with an unknown name is passed
  // over without harm to those after it. The last two instruments, with an ID beyond the last slot
  // 0x8F and with one that is no number, must not make the load fail.
  Restore(
          "<INSTRUMENT ID=\"00\" TYPE=\"Sample\">"
          "<PARAM NAME=\"sample\" VALUE=\"a.wav\"/><PARAM NAME=\"volume\" VALUE=\"200\"/>"
          "<PARAM NAME=\"filter dist\" VALUE=\"none\"/><PARAM NAME=\"unknown\" VALUE=\"1\"/>"
          "<PARAM NAME=\"end\" VALUE=\"15\"/></INSTRUMENT>"
          "<INSTRUMENT ID=\"01\" TYPE=\"Sample\">"
          "<PARAM NAME=\"sample\" VALUE=\"gone.wav\"/><PARAM NAME=\"filter dist\" VALUE=\"fuzz\"/>"
          "</INSTRUMENT>"
          "<INSTRUMENT ID=\"02\"><PARAM NAME=\"sample\" VALUE=\"KICK.WAV\"/></INSTRUMENT>"
          "<INSTRUMENT ID=\"85\"><PARAM NAME=\"channel\" VALUE=\"9\"/></INSTRUMENT>"
          "<INSTRUMENT ID=\"86\" TYPE=\"Sample\"><PARAM NAME=\"sample\" VALUE=\"kick.wav\"/>"
          "</INSTRUMENT>"
          "<INSTRUMENT ID=\"10\" TYPE=\"Midi\"><PARAM NAME=\"channel\" VALUE=\"4\"/></INSTRUMENT>"
          "<INSTRUMENT ID=\"11\" TYPE=\"Synth\"><PARAM NAME=\"volume\" VALUE=\"7\"/></INSTRUMENT>"
          "<INSTRUMENT ID=\"90\" TYPE=\"Sample\"/><INSTRUMENT ID=\"zz\"/>");
  // Runs after the restore and before notifications return, so the restored samples are bound
  // without their saved loop points being reset.
  bank.Init();
  WatchedVariable::Enable();
  // The exact name wins over an earlier entry that matches without case.
  EXPECT_EQ(Sample(bank, 0)->GetSample(), 1);
  EXPECT_EQ(Int(Sample(bank, 0), SIP_VOLUME), 200);
  // The parameter "filter dist" ends up in the filter mode: its value "none" becomes "original"
  // here, and "fuzz" becomes "scream" in slot 1.
  EXPECT_STREQ(Sample(bank, 0)->FindVariable(SIP_FILTMODE)->GetString(), "original");
  // Restored without notifications: the saved "end" stays.
  EXPECT_EQ(Int(Sample(bank, 0), SIP_END), 15);
  EXPECT_TRUE(Sample(bank, 0)->IsInitialized());
  // A sample the pool does not hold is kept by name, silent.
  EXPECT_FALSE(Sample(bank, 1)->IsEmpty());
  // A missing sample is neither empty nor initialized: the slot stays taken, but there is no
  // source to play.
  EXPECT_TRUE(Sample(bank, 1)->IsSampleMissing());
  EXPECT_STREQ(Sample(bank, 1)->GetName(), "gone.wav");
  EXPECT_FALSE(Sample(bank, 1)->IsInitialized());
  EXPECT_STREQ(Sample(bank, 1)->FindVariable(SIP_FILTMODE)->GetString(), "scream");
  // Without an exact name the choice rule of every choice variable applies.
  EXPECT_EQ(Sample(bank, 2)->GetSample(), 2);
  // Without a TYPE the slot keeps the kind it has, so 0x85 remains a MIDI instrument and takes the
  // channel.
  ASSERT_EQ(bank.GetInstrument(0x85)->GetType(), IT_MIDI);
  EXPECT_EQ(Int(bank.GetInstrument(0x85), MIP_CHANNEL), 9);
  // A TYPE that differs from the kind in the slot replaces the instrument: 0x86 turns from MIDI to
  // sample, and 0x10 below from sample to MIDI.
  ASSERT_EQ(bank.GetInstrument(0x86)->GetType(), IT_SAMPLE);
  EXPECT_EQ(Sample(bank, 0x86)->GetSample(), 2);
  // The instrument put into the slot must know its new place, since GetBankIndex identifies it to
  // others, as in the engine's log.
  EXPECT_EQ(Sample(bank, 0x86)->GetBankIndex(), 0x86);
  ASSERT_EQ(bank.GetInstrument(0x10)->GetType(), IT_MIDI);
  EXPECT_EQ(Int(bank.GetInstrument(0x10), MIP_CHANNEL), 4);
  // "Synth" names no known kind, so the slot keeps its sample instrument and the volume is still
  // applied.
  ASSERT_EQ(bank.GetInstrument(0x11)->GetType(), IT_SAMPLE);
  EXPECT_EQ(Int(bank.GetInstrument(0x11), SIP_VOLUME), 7);
}

TEST_F(InstrumentTest, AMissingSampleIsKeptUntilASampleIsChosen) {
  LoadSamples({{"a.wav", 10}, {"b.wav", 20}});
  Project project;
  InstrumentBank& bank = *project.GetInstrumentBank();
  WatchedVariable::Disable();
  Restore("<INSTRUMENT ID=\"00\" TYPE=\"Sample\"><PARAM NAME=\"sample\" VALUE=\"gone.wav\"/>"
          "<PARAM NAME=\"volume\" VALUE=\"33\"/><PARAM NAME=\"end\" VALUE=\"500\"/>"
          "</INSTRUMENT>"
          "<INSTRUMENT ID=\"01\" TYPE=\"Sample\"><PARAM NAME=\"sample\" VALUE=\"a.wav\"/>"
          "</INSTRUMENT>"
          // No name is no sample: the instrument is empty, as before.
          "<INSTRUMENT ID=\"02\" TYPE=\"Sample\"><PARAM NAME=\"sample\" VALUE=\"(null)\"/>"
          "</INSTRUMENT>");
  // Slot 0 now has a name the pool lacks, slot 1 a bound sample and slot 2 none, the three states
  // the checks below tell apart.
  bank.Init();
  WatchedVariable::Enable();
  SampleInstrument* missing = Sample(bank, 0);
  ASSERT_TRUE(missing->IsSampleMissing());
  EXPECT_EQ(missing->GetMissingSample(), "gone.wav");
  EXPECT_TRUE(Sample(bank, 2)->IsEmpty());
  EXPECT_FALSE(Sample(bank, 2)->IsSampleMissing());

  // Silent: nothing reaches the engine.
  FakeEngine engine;
  // As in the engine test, the engine is local and no ASSERT may stand before it is removed.
  I_SampleEngine::Install(&engine);
  EXPECT_FALSE(missing->Start(0, 60, true));
  int32_t buffer[4] = {};
  EXPECT_FALSE(missing->Render(0, buffer, 4, true));
  missing->Stop(0);
  I_SampleEngine::Install(nullptr);
  EXPECT_TRUE(engine.calls.empty());

  // Not free for a new or cloned instrument; a clone keeps the name too.
  EXPECT_EQ(bank.GetNextFreeInstrument(), 2);
  // A clone of the same kind fills the object already in the slot, which a player channel
  // may hold.
  I_Instrument* slot = bank.GetInstrument(2);
  // Slot 0 is taken by the missing sample and slot 1 by a.wav, so 2 is the first free slot.
  ASSERT_EQ(bank.Clone(0), 2);
  EXPECT_EQ(bank.GetInstrument(2), slot);
  EXPECT_EQ(Sample(bank, 2)->GetMissingSample(), "gone.wav");
  EXPECT_EQ(Int(Sample(bank, 2), SIP_VOLUME), 33);

  // Saves the bank into a fresh document and gathers sample, volume and end of one slot, in saved
  // order. A slot that is not written gives an empty string, which the last check relies on.
  auto saved = [&](int id) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("VELMORA");
    document.InsertEndChild(root);
    bank.Save(root);
    std::string text;
    for (auto* node = root->FirstChildElement("INSTRUMENTBANK")->FirstChildElement();
         node != nullptr; node = node->NextSiblingElement()) {
      if (ReadHexId(node->Attribute("ID")) != id) {
        continue;
      }
      for (auto* p = node->FirstChildElement(); p != nullptr; p = p->NextSiblingElement()) {
        std::string name = p->Attribute("NAME");
        if (name == "sample" || name == "volume" || name == "end") {
          text += name + "=" + p->Attribute("VALUE") + " ";
        }
      }
    }
    return text;
  };
  // The saved end of 500 survives with the name, although no source is bound, so saving a project
  // again loses nothing while the file is absent.
  EXPECT_EQ(saved(0), "sample=gone.wav volume=33 end=500 ");
  EXPECT_EQ(saved(2), "sample=gone.wav volume=33 end=500 ");

  // Chosen in the instrument view (the variable, with notification), or through SetSample.
  missing->FindVariable(SIP_SAMPLE)->SetInt(1, true);
  EXPECT_FALSE(missing->IsSampleMissing());
  EXPECT_STREQ(missing->GetName(), "b.wav");
  EXPECT_TRUE(missing->IsInitialized());
  // Choosing a sample that exists ends the missing state and sets end to the 20 frames of b.wav;
  // the volume of 33 belongs to the instrument and stays.
  EXPECT_EQ(saved(0), "sample=b.wav volume=33 end=20 ");
  Sample(bank, 2)->SetSample(0);
  EXPECT_EQ(saved(2), "sample=a.wav volume=33 end=10 ");

  // A purge of an unused instrument empties it, a missing sample with it.
  ASSERT_EQ(bank.Clone(0), 3);
  // The clone took over b.wav, which slot 0 holds by now, so it is first turned into a missing
  // sample for the purge to clear.
  Sample(bank, 3)->SetMissingSample("gone.wav");
  Sample(bank, 3)->Purge();
  EXPECT_TRUE(Sample(bank, 3)->IsEmpty());
  EXPECT_EQ(saved(3), "");
}

TEST_F(InstrumentTest, FilesBeforeVersion38ExchangeVolumeAndDriveUnlessCrushIsOff) {
  // Slot 0 has crush 8 and so takes part in the exchange; slot 1 has 16, which is off, and must
  // keep its values. The differing 64 and 192 make an exchange visible.
  const char* content =
      "<INSTRUMENT ID=\"00\" TYPE=\"Sample\"><PARAM NAME=\"crush\" VALUE=\"8\"/>"
      "<PARAM NAME=\"volume\" VALUE=\"64\"/><PARAM NAME=\"crushdrive\" VALUE=\"192\"/></INSTRUMENT>"
      "<INSTRUMENT ID=\"01\" TYPE=\"Sample\"><PARAM NAME=\"crush\" VALUE=\"16\"/>"
      "<PARAM NAME=\"volume\" VALUE=\"64\"/><PARAM NAME=\"crushdrive\" VALUE=\"192\"/></INSTRUMENT>"
      "<INSTRUMENT ID=\"80\"><PARAM NAME=\"volume\" VALUE=\"64\"/></INSTRUMENT>";
  // The numbers are the expected volume and drive of slots 0 and 1. For 0.37 slot 0 goes from 64
  // and 192 to 192 and 64, while 0.38 is the first version read as it stands.
  struct Case {
    const char* version;
    int volume0, drive0, volume1, drive1;
  };
  // No PROJECT section leaves the version at 0.
  const Case cases[] = {{"0.37", 192, 64, 64, 192}, {nullptr, 192, 64, 64, 192},
                        {"0.38", 64, 192, 64, 192}, {"1.3", 64, 192, 64, 192}};
  for (const Case& c : cases) {
    // A new project for each case keeps the version and values of the previous one from leaking
    // in.
    Project project;
    InstrumentBank& bank = *project.GetInstrumentBank();
    Restore(content, c.version);
    const char* name = c.version != nullptr ? c.version : "none";
    EXPECT_EQ(Int(bank.GetInstrument(0), SIP_VOLUME), c.volume0) << name;
    EXPECT_EQ(Int(bank.GetInstrument(0), SIP_CRUSHVOL), c.drive0) << name;
    EXPECT_EQ(Int(bank.GetInstrument(1), SIP_VOLUME), c.volume1) << name;
    EXPECT_EQ(Int(bank.GetInstrument(1), SIP_CRUSHVOL), c.drive1) << name;
    // The exchange concerns sample instruments; a MIDI volume stays at 64 whatever the version.
    EXPECT_EQ(Int(bank.GetInstrument(0x80), MIP_VOLUME), 64) << name;
  }
}

TEST_F(InstrumentTest, CloneCopiesIntoTheFirstFreeSlotOrAnswers0x100) {
  LoadSamples({{"a.wav", 500}});
  InstrumentBank bank;
  // Slots are free here, but the source itself is empty, and an empty instrument is not cloned.
  EXPECT_EQ(bank.Clone(0), NO_MORE_INSTRUMENT);
  Sample(bank, 0)->SetSample(0);
  // Loop start and end are set after SetSample, which would otherwise reset them to 0 and 500.
  Sample(bank, 0)->FindVariable(SIP_LOOPSTART)->SetInt(12);
  Sample(bank, 0)->FindVariable(SIP_END)->SetInt(400);
  Sample(bank, 0)->FindVariable(SIP_LOOPMODE)->SetInt(LM_LOOP);
  EXPECT_EQ(bank.GetNextFreeInstrument(), 1);
  EXPECT_EQ(bank.Clone(0), 1);
  SampleInstrument* copy = Sample(bank, 1);
  EXPECT_EQ(copy->GetSample(), 0);
  EXPECT_EQ(Int(copy, SIP_LOOPSTART), 12);
  // Stays at 400 and not at the 500 frames of a.wav: copying the sample must not undo the loop
  // points copied with it.
  EXPECT_EQ(Int(copy, SIP_END), 400);
  EXPECT_STREQ(copy->FindVariable(SIP_LOOPMODE)->GetString(), "loop");
  EXPECT_TRUE(copy->IsInitialized());
  EXPECT_EQ(copy->GetBankIndex(), 1);
  // Fills the remaining sample slots. The MIDI slots from 0x80 up do not count as free, so no
  // place is left for a clone.
  for (int i = 2; i < 128; i++) {
    Sample(bank, i)->SetSample(0);
  }
  EXPECT_EQ(bank.GetNextFreeInstrument(), NO_MORE_INSTRUMENT);
  EXPECT_EQ(bank.Clone(0), NO_MORE_INSTRUMENT);
}

TEST_F(InstrumentTest, DeletingAPoolSampleRenumbersTheInstrumentsAboveIt) {
  LoadSamples({{"0.wav", 10}, {"1.wav", 11}, {"2.wav", 12}, {"3.wav", 13}, {"4.wav", 14},
               {"5.wav", 15}});
  InstrumentBank bank;
  // The three slots cover the cases around the deleted index 2: one below it, one on it and one
  // above it.
  Sample(bank, 0)->SetSample(1);
  Sample(bank, 1)->SetSample(2);
  Sample(bank, 2)->SetSample(5);
  Sample(bank, 2)->FindVariable(SIP_LOOPSTART)->SetInt(3);
  // Taken before the deletion, since the index of this source then moves from 5 to 4 while the
  // object stays the same.
  SoundSource* five = SamplePool::GetInstance()->GetSource(5);
  // The test does not call the bank afterwards: its instruments must follow the pool's change by
  // themselves.
  SamplePool::GetInstance()->DeleteSample(2);
  EXPECT_EQ(Sample(bank, 0)->GetSample(), 1);
  EXPECT_STREQ(Sample(bank, 0)->GetName(), "1.wav");
  EXPECT_EQ(Sample(bank, 2)->GetSample(), 4);
  EXPECT_STREQ(Sample(bank, 2)->GetName(), "5.wav");
  EXPECT_EQ(Sample(bank, 2)->GetSource(), five);
  // Renumbering is no new choice of sample, so the loop start of 3 must survive it.
  EXPECT_EQ(Int(Sample(bank, 2), SIP_LOOPSTART), 3);
  // The one on the deleted sample now names the sample that was 3, and plays it.
  EXPECT_EQ(Sample(bank, 1)->GetSample(), 2);
  EXPECT_STREQ(Sample(bank, 1)->GetName(), "3.wav");
  EXPECT_EQ(Sample(bank, 1)->GetSource(), SamplePool::GetInstance()->GetSource(2));
  // Here the sample did change, so end moves from the 12 frames of 2.wav to the 13 of 3.wav.
  EXPECT_EQ(Int(Sample(bank, 1), SIP_END), 13);
}

TEST_F(InstrumentTest, LegacyDownsamplingIsOnlyForOldFilesWithTheKeyConfigured) {
  {
    // Without the configuration key an old version alone does not switch the setting on.
    Project project;
    Restore("", "1.2");
    EXPECT_FALSE(SampleInstrument::IsDownsamplingLegacy());
  }
  const char* argv[] = {"test", "LEGACYDOWNSAMPLING=YES"};
  // The cast meets the char** parameter; the literals behind it must not be written to. Entry 0
  // holds the program name, and the key follows it.
  Config::GetInstance()->ProcessArguments(2, const_cast<char**>(argv));
  {
    Project project;
    LogCapture log;
    // Version 1.3 comes first, while the flag is still off, to show that the key alone does not
    // set it; 1.2 then does.
    Restore("", "1.3");
    EXPECT_FALSE(SampleInstrument::IsDownsamplingLegacy());
    Restore("", "1.2");
    EXPECT_TRUE(SampleInstrument::IsDownsamplingLegacy());
    EXPECT_TRUE(log.Contains("[CONFIG] Enabling downsampling legacy"));
  }
  // The flag is shared by all sample instruments. It must be off again once a new bank exists, or
  // one project's setting would reach the next.
  InstrumentBank next;
  EXPECT_FALSE(SampleInstrument::IsDownsamplingLegacy());
}

namespace {

// The cached value of every cached parameter, by code; -1000 marks a code the cache lacks.
int Cached(const SampleParameters& p, uint32_t id) {
  // Pairs codes with cached fields. The boolean becomes 1 or 0, so that it can be compared with
  // GetInt of its variable.
  const std::pair<uint32_t, int> fields[] = {
      {SIP_VOLUME, p.volume},        {SIP_INTERPOLATION, p.interpolation},
      {SIP_CRUSH, p.crush},          {SIP_CRUSHVOL, p.crushDrive},
      {SIP_DOWNSMPL, p.downsample},  {SIP_ROOTNOTE, p.rootNote},
      {SIP_FINETUNE, p.fineTune},    {SIP_PAN, p.pan},
      {SIP_FILTCUTOFF, p.filterCut}, {SIP_FILTRESO, p.filterRes},
      {SIP_FILTMIX, p.filterType},   {SIP_FILTMODE, p.filterMode},
      {SIP_ATTENUATE, p.attenuate},  {SIP_START, p.start},
      {SIP_LOOPMODE, p.loopMode},    {SIP_SLICES, p.slices},
      {SIP_LOOPSTART, p.loopStart},  {SIP_END, p.end},
      {SIP_TABLE, p.table},          {SIP_TABLEAUTO, p.tableAutomation ? 1 : 0},
      {SIP_FBTUNE, p.feedbackTune},  {SIP_FBMIX, p.feedbackMix},
  };
  for (const auto& field : fields) {
    if (field.first == id) {
      return field.second;
    }
  }
  // -1 would not do as the marker, because it is the default value of the table parameter.
  return -1000;
}

// Every parameter but "sample" against its cached value.
void ExpectCacheMatches(SampleInstrument& instrument, const char* where) {
  for (auto* node = instrument.Head(); node != nullptr; node = node->next) {
    // The sample has no row in Cached and would answer -1000. Any other parameter without a row
    // fails the comparison for that same reason, so a new one has to be added there too.
    if (node->item->GetID() != SIP_SAMPLE) {
      EXPECT_EQ(Cached(instrument.GetParameters(), node->item->GetID()), node->item->GetInt())
          << node->item->GetName() << ", " << where;
    }
  }
}

} // namespace

TEST_F(InstrumentTest, TheParameterCacheFollowsEveryWayAParameterChanges) {
  LoadSamples({{"a.wav", 300}});
  Project project;
  InstrumentBank& bank = *project.GetInstrumentBank();
  SampleInstrument* instrument = Sample(bank, 2);
  ExpectCacheMatches(*instrument, "defaults");

  // With and without notification, and with watched variables silenced.
  WatchedVariable::Disable();
  int count = 0;
  for (auto* node = instrument->Head(); node != nullptr; node = node->next, count++) {
    if (node->item->GetID() != SIP_SAMPLE) {
      // Neighbours get different values, so a field cached under the wrong code shows up. Every
      // third one is set with notification: entries 1 and 2 get 2 and 1 silently, entry 3 gets 2
      // with it.
      node->item->SetInt(count % 2 == 0 ? 1 : 2, count % 3 == 0);
    }
  }
  WatchedVariable::Enable();
  ExpectCacheMatches(*instrument, "set");

  // As text, the way a save file restores them.
  instrument->FindVariable(SIP_LOOPMODE)->SetString("ping pong", false);
  instrument->FindVariable(SIP_VOLUME)->SetString("32", false);
  instrument->FindVariable(SIP_TABLEAUTO)->SetString("true", false);
  ExpectCacheMatches(*instrument, "text");
  EXPECT_EQ(instrument->GetParameters().loopMode, LM_PINGPONG);
  EXPECT_TRUE(instrument->GetTableAutomation());

  // Choosing a sample sets its loop points.
  instrument->SetSample(0);
  EXPECT_EQ(instrument->GetParameters().end, 300);
  ExpectCacheMatches(*instrument, "sample chosen");

  // A clone copies every value; a purge takes every default back.
  const unsigned short clone = bank.Clone(2);
  // Rules out NO_MORE_INSTRUMENT, so that the slot used below exists and holds a sample
  // instrument.
  ASSERT_LT(clone, 0x80);
  ExpectCacheMatches(*Sample(bank, clone), "clone");
  EXPECT_EQ(Sample(bank, clone)->GetParameters().loopMode, LM_PINGPONG);
  instrument->Purge();
  ExpectCacheMatches(*instrument, "purge");
  EXPECT_EQ(instrument->GetParameters().loopMode, LM_NONE);

  // A restored bank.
  Restore("<INSTRUMENT ID=\"03\" TYPE=\"SAMPLE\"><PARAM NAME=\"filter cut\" VALUE=\"64\"/>"
          "<PARAM NAME=\"interpol\" VALUE=\"none\"/></INSTRUMENT>");
  // Fetched after the restore, since restoring can put another object into a slot.
  SampleInstrument* restored = Sample(bank, 3);
  ExpectCacheMatches(*restored, "restored");
  EXPECT_EQ(restored->GetParameters().filterCut, 64);
  EXPECT_EQ(restored->GetParameters().interpolation, INT_NONE);
}
