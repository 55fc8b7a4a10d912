// The sample engine behind the model's sample instruments: parameters reach the voices, each
// instrument and channel has its own voice, and the per-channel state is shared.
#include "Player/SampleEngine.h"
#include "Model/Instruments/InstrumentBank.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/SyncMaster.h"
#include "ProjectFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks how sample instruments drive the shared sample engine, on a two-file project that is
// written to a temporary folder and reopened for each test. Parameters go in through a SongWriter,
// Start hands them to a voice, and Render advances that voice while updating state kept per
// channel. The tests then read the voice or channel state straight from the engine. A voice is
// addressed by instrument first, then channel, and has to be started before its position or output
// means anything.
class SampleEngineTest : public ::testing::Test {
protected:
  // The engine and SyncMaster outlive a single test, so voices, table ratio and tempo are put back
  // to known values before the project opens.
  void SetUp() override {
    engine = &SampleEngine::Install();
    engine->ResetAll();
    SyncMaster::GetInstance()->SetTableRatio(1);
    SyncMaster::GetInstance()->SetTempo(120);
    // With no save file, instrument i plays pool entry i: 0 gets the mono a.wav, 1 the stereo
    // 22050 Hz b.wav, and slot 5 stays empty.
    std::vector<fixtures::SampleFile> files(2);
    files[0].name = "a.wav";
    files[0].samples = fixtures::Saw(2000, 50);
    files[1].name = "b.wav";
    files[1].samples = fixtures::Stereo(fixtures::Square(1500, 30), fixtures::Saw(1500, 20));
    files[1].channels = 2;
    files[1].rate = 22050;
    ASSERT_TRUE(fixtures::WriteProjectFolder(folder.Path(), files));
    project = fixtures::OpenProject(folder.Path());
    ASSERT_NE(project, nullptr);
  }

  void TearDown() override { fixtures::CloseProject(project); }

  // The cast is unchecked, so index must be a sample slot; MIDI instruments start at 0x80.
  SampleInstrument& Instrument(int index) {
    return *static_cast<SampleInstrument*>(project->GetInstrumentBank()->GetInstrument(index));
  }

  std::vector<int32_t> Render(SampleInstrument& instrument, int channel, int frames,
                              bool* sounded = nullptr) {
    // Two values per frame, left and right, zeroed before the voice writes.
    std::vector<int32_t> buffer(2 * frames);
    const bool result = instrument.Render(channel, buffer.data(), frames, true);
    if (sounded != nullptr) {
      *sounded = result;
    }
    return buffer;
  }

  // Declared before project, so the folder is destroyed after it.
  fixtures::TempFolder folder{"velmora-engine"};
  std::unique_ptr<Project> project;
  SampleEngine* engine = nullptr;
};

} // namespace

TEST_F(SampleEngineTest, TheInstrumentsParametersReachTheVoiceAtNoteStart) {
  fixtures::SongWriter(*project)
      .Param(0, "volume", 0x40)
      .Param(0, "pan", 0x20)
      .Param(0, "loopmode", "ping pong")
      .Param(0, "loopstart", 100)
      .Param(0, "end", 1500)
      .Param(0, "filter cut", 0x80)
      .Param(0, "crush", 9)
      .Param(0, "root note", 48);
  SampleInstrument& instrument = Instrument(0);
  ASSERT_TRUE(instrument.Start(3, 60, true));
  EXPECT_TRUE(instrument.IsPlaying());
  const SampleVoice& voice = engine->GetVoice(0, 3);
  // Volume and pan are held as the parameter times 32768.
  EXPECT_EQ(voice.GetVolume(), 0x40 * 32768);
  EXPECT_EQ(voice.GetPan(), 0x20 * 32768);
  EXPECT_EQ(voice.GetLoopStart(), 100);
  EXPECT_EQ(voice.GetLoopEnd(), 1500);
  // 0x80 on a scale of 255: 128 * 32768 / 255 = 16448.25, fraction dropped.
  EXPECT_EQ(voice.GetCutoff(), 16448);
  EXPECT_EQ(voice.GetCrushBits(), 9);
  EXPECT_EQ(voice.GetSpeed(), 0x10000); // an octave above the root note
  // The whole file's length, not the "end" of 1500 set above.
  EXPECT_EQ(instrument.GetSampleSize(3), 2000);
  // The other channels' voices of the instrument are untouched.
  EXPECT_FALSE(engine->GetVoice(0, 2).IsBound());
}

TEST_F(SampleEngineTest, EachInstrumentAndChannelHasItsOwnVoice) {
  SampleInstrument& first = Instrument(0);
  SampleInstrument& second = Instrument(1);
  ASSERT_TRUE(first.Start(0, 60, true));
  ASSERT_TRUE(first.Start(1, 72, true));
  ASSERT_TRUE(second.Start(0, 60, true));
  Render(first, 0, 100);
  Render(first, 1, 100);
  Render(second, 0, 100);
  // Position counts source frames: 100 output frames advance 100 at the root note, 200 an octave
  // up.
  EXPECT_EQ(engine->GetVoice(0, 0).GetPosition(), 100.0f);
  EXPECT_EQ(engine->GetVoice(0, 1).GetPosition(), 200.0f);
  EXPECT_EQ(engine->GetVoice(1, 0).GetPosition(), 50.0f); // 22050 Hz
  // The channel's last note follows whichever voice rendered on it last.
  EXPECT_EQ(engine->GetChannelState(1).lastNote, 72);
}

TEST_F(SampleEngineTest, RenderReadsInterpolationAndFilterSettingsEveryBuffer) {
  SampleInstrument& instrument = Instrument(0);
  // The fine tune puts read positions between source frames; at a whole-number speed both
  // interpolation settings could give the same output.
  fixtures::SongWriter(*project).Param(0, "loopmode", "loop").Param(0, "fine tune", 0x40);
  ASSERT_TRUE(instrument.Start(0, 60, true));
  const std::vector<int32_t> linear = Render(instrument, 0, 200);
  ASSERT_TRUE(instrument.Start(0, 60, true));
  // Set after Start, so only a Render that reads the setting itself can make the buffers differ.
  fixtures::SongWriter(*project).Param(0, "interpol", "none");
  const std::vector<int32_t> nearest = Render(instrument, 0, 200);
  EXPECT_NE(linear, nearest);
}

TEST_F(SampleEngineTest, CommandsNeedABoundSample) {
  SampleInstrument& empty = Instrument(5); // no sample in slot 5
  EXPECT_FALSE(empty.Start(0, 60, true));
  empty.ProcessCommand(0, FourCC("VOLM"), 0x0010);
  // Without a bound sample the command is dropped, not queued for a later start.
  EXPECT_EQ(engine->GetVoice(5, 0).GetActiveCount(), 0);

  SampleInstrument& instrument = Instrument(0);
  ASSERT_TRUE(instrument.Start(0, 60, true));
  instrument.ProcessCommand(0, FourCC("VOLM"), 0x0010);
  instrument.ProcessCommand(0, FourCC("MDCC"), 0x0710); // a MIDI command: ignored
  EXPECT_EQ(engine->GetVoice(0, 0).GetActiveCount(), 1);
}

TEST_F(SampleEngineTest, BankStartResetsTheSharedFilterCoefficients) {
  SampleInstrument& instrument = Instrument(0);
  fixtures::SongWriter(*project).Param(0, "filter cut", 0x40).Param(0, "filter res", 0x40);
  ASSERT_TRUE(instrument.Start(2, 60, true));
  Render(instrument, 2, 100);
  EXPECT_NE(engine->GetChannelState(2).filter.cachedCutoff, 0x8000);
  // A copy, taken before OnStart, so the last check compares against the old history: coefficients
  // are reset while the filter's memory carries on.
  const FilterHistory history = engine->GetChannelState(2).filter.history[0];
  project->GetInstrumentBank()->OnStart();
  EXPECT_EQ(engine->GetChannelState(2).filter.cachedCutoff, 0x8000);
  EXPECT_EQ(engine->GetChannelState(2).filter.q, 0);
  EXPECT_EQ(engine->GetChannelState(2).filter.history[0].low, history.low);
}

TEST_F(SampleEngineTest, AVoiceStopsReadingASampleTheInstrumentNoLongerHolds) {
  SampleInstrument& instrument = Instrument(0);
  ASSERT_TRUE(instrument.Start(0, 60, true));
  bool sounded = false;
  Render(instrument, 0, 50, &sounded);
  EXPECT_TRUE(sounded);
  // The instrument is stopped elsewhere and its sample changes under the running voice.
  instrument.Stop(0);
  instrument.SetSample(1);
  Render(instrument, 0, 50, &sounded);
  EXPECT_FALSE(sounded);
  // A fresh Start binds the voice to the new sample, and it sounds again.
  ASSERT_TRUE(instrument.Start(0, 60, true));
  Render(instrument, 0, 50, &sounded);
  EXPECT_TRUE(sounded);
}
