// SoundFont presets through the sample engine: a note plays the frames of the zone it chooses,
// with the zone's root key, rate and loop, through the whole voice chain. The reference for
// each note is the same frames loaded from a WAV file and played by a sample instrument set up
// by hand with the zone's values; the two must render the same PCM.
#include "Foundation/Q15.h"
#include "Model/Instruments/InstrumentBank.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/SyncMaster.h"
#include "Player/SampleEngine.h"
#include "ProjectFixtures.h"
#include "SoundFontFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The pool of the test folder, sorted: the bank's two presets, then the WAV files holding the
// same frames as the bank's samples. With no save file, instrument i plays pool entry i.
enum Instruments { kBass = 0, kPiano = 1, kPadLeft = 2, kSaw = 3, kSquare = 4, kTick = 5 };

class SoundFontVoiceTest : public ::testing::Test {
protected:
  void SetUp() override { Open(fixtures::TestSoundFont()); }
  void TearDown() override { fixtures::CloseProject(project); }

  void Open(const fixtures::SoundFontSpec& spec) {
    if (project != nullptr) {
      fixtures::CloseProject(project);
    }
    engine = &SampleEngine::Install();
    engine->ResetAll();
    SyncMaster::GetInstance()->SetTableRatio(1);
    SyncMaster::GetInstance()->SetTempo(120);
    std::vector<fixtures::SampleFile> files = {
        {"padleft.wav", spec.samples[2].frames, 1, static_cast<int>(spec.samples[2].rate), 16},
        {"saw.wav", spec.samples[0].frames, 1, static_cast<int>(spec.samples[0].rate), 16},
        {"square.wav", spec.samples[1].frames, 1, static_cast<int>(spec.samples[1].rate), 16},
        {"tick.wav", spec.samples[4].frames, 1, static_cast<int>(spec.samples[4].rate), 16},
    };
    ASSERT_TRUE(fixtures::WriteProjectFolder(folder.Path(), files));
    ASSERT_TRUE(fixtures::WriteSoundFonts(folder.Path(), {{"bank.sf2", spec}}));
    project = fixtures::OpenProject(folder.Path());
    ASSERT_NE(project, nullptr);
    ASSERT_STREQ(Instrument(kBass).GetName(), "Bass");
    ASSERT_STREQ(Instrument(kPiano).GetName(), "Piano");
    ASSERT_STREQ(Instrument(kTick).GetName(), "tick.wav");
  }

  SampleInstrument& Instrument(int index) {
    return *static_cast<SampleInstrument*>(project->GetInstrumentBank()->GetInstrument(index));
  }
  fixtures::SongWriter Song() { return fixtures::SongWriter(*project); }

  // Renders frames in buffers of 441 frames, as ticks would; a buffer the voice wrote nothing
  // into is silence.
  std::vector<int32_t> Render(SampleInstrument& instrument, int channel, int frames) {
    std::vector<int32_t> out;
    while (frames > 0) {
      const int size = frames < 441 ? frames : 441;
      std::vector<int32_t> buffer(2 * size, 0);
      if (!instrument.Render(channel, buffer.data(), size, true)) {
        std::fill(buffer.begin(), buffer.end(), 0);
      }
      out.insert(out.end(), buffer.begin(), buffer.end());
      frames -= size;
    }
    return out;
  }

  fixtures::TempFolder folder{"velmora-soundfont"};
  std::unique_ptr<Project> project;
  SampleEngine* engine = nullptr;
};

bool Silent(const std::vector<int32_t>& frames, size_t from) {
  for (size_t i = from; i < frames.size(); i++) {
    if (frames[i] != 0) {
      return false;
    }
  }
  return true;
}

} // namespace

TEST_F(SoundFontVoiceTest, ANoteRendersTheFramesOfItsZoneAsTheSameSampleFromAWavFile) {
  struct Case {
    const char* name;
    int preset;
    int note;
    int wav;
    int rootNote; // "root note" of the WAV instrument that matches the zone's root key
    bool loops;
    int loopStart, loopEnd;
  };
  const Case cases[] = {
      {"one-shot zone at its overridden root key", kPiano, 67, kSquare, 67, false, 0, 400},
      {"one-shot zone a fifth below", kPiano, 60, kSquare, 67, false, 0, 400},
      {"looped zone at its root key", kPiano, 48, kSaw, 48, true, 200, 500},
      {"looped zone an octave up", kPiano, 59, kSaw, 48, true, 200, 500},
      {"unpitched sample on note 60", kBass, 60, kTick, 60, false, 0, 200},
      {"first side of a stereo pair", kBass, 70, kPadLeft, 60, true, 50, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Song()
        .Param(c.wav, "root note", c.rootNote)
        .Param(c.wav, "loopmode", c.loops ? "loop" : "none")
        .Param(c.wav, "loopstart", c.loopStart)
        .Param(c.wav, "end", c.loopEnd);
    ASSERT_TRUE(Instrument(c.preset).Start(0, c.note, true));
    ASSERT_TRUE(Instrument(c.wav).Start(1, c.note, true));
    const SampleVoice& voice = engine->GetVoice(c.preset, 0);
    EXPECT_EQ(voice.GetSpeed(), engine->GetVoice(c.wav, 1).GetSpeed());
    EXPECT_EQ(voice.GetLoopStart(), c.loops ? c.loopStart : 0);
    EXPECT_EQ(voice.GetLoopEnd(), c.loopEnd);
    EXPECT_EQ(Instrument(c.preset).GetVariable(SIP_LOOPMODE)->GetInt(), c.loops ? 1 : 0);
    const std::vector<int32_t> preset = Render(Instrument(c.preset), 0, 4000);
    const std::vector<int32_t> wav = Render(Instrument(c.wav), 1, 4000);
    EXPECT_EQ(preset, wav);
    EXPECT_FALSE(Silent(preset, 0));
    // A looped zone plays on; a one-shot zone ends within the 4000 frames.
    EXPECT_EQ(voice.IsFinished(), !c.loops);
  }
}

TEST_F(SoundFontVoiceTest, AtItsRootKeyAndRateAZonePlaysItsFramesOneByOne) {
  // Square zone, root key 67, 44100 Hz: one source frame per output frame. With the default
  // volume (0x80), attenuation (0xFF) and centre pan, each output side is the source frame
  // scaled by those gains. A one-shot ends when it reaches its last frame (the voice's end
  // mark), so frames 0-398 of the 400 sound, and silence follows.
  const std::vector<int16_t> frames = fixtures::TestSoundFont().samples[1].frames;
  ASSERT_TRUE(Instrument(kPiano).Start(0, 67, true));
  EXPECT_EQ(engine->GetVoice(kPiano, 0).GetSpeed(), 0x8000);
  const std::vector<int32_t> out = Render(Instrument(kPiano), 0, 600);
  const int32_t volume = (0x80 * 32768) >> 8;
  const int32_t attenuation = (0xFF * 32768) >> 8;
  const int32_t centre = 23170;
  for (size_t i = 0; i + 1 < frames.size(); i++) {
    const int32_t value = Q15::Mul(Q15::Mul(frames[i] * 32768, volume), attenuation);
    ASSERT_EQ(out[2 * i], Q15::Mul(value, centre)) << "frame " << i;
    ASSERT_EQ(out[2 * i + 1], Q15::Mul(value, centre)) << "frame " << i;
  }
  EXPECT_TRUE(Silent(out, 2 * (frames.size() - 1)));
}

TEST_F(SoundFontVoiceTest, ThePresetGoesThroughTheWholeVoiceChain) {
  struct Setting {
    const char* name;
    int value;
  };
  const std::vector<std::vector<Setting>> cases = {
      {{"filter cut", 0x60}, {"filter res", 0x90}},
      {{"filter cut", 0x50}, {"filter mode", 1}},
      {{"filter cut", 0x70}, {"filter res", 0xC0}, {"filter mode", 2}, {"filter type", 0x40}},
      {{"crush", 6}, {"crushdrive", 0xC0}},
      {{"downsample", 2}},
      {{"feedback mix", 0x80}, {"feedback tune", 0x40}},
      {{"pan", 0x10}, {"volume", 0xE0}, {"attenuate", 0x90}},
      {{"fine tune", 0xA0}, {"interpol", 1}},
      {{"start", 100}},
  };
  for (const auto& settings : cases) {
    SCOPED_TRACE(settings[0].name);
    Open(fixtures::TestSoundFont());
    Song()
        .Param(kSaw, "root note", 48)
        .Param(kSaw, "loopmode", "loop")
        .Param(kSaw, "loopstart", 200)
        .Param(kSaw, "end", 500);
    for (const Setting& setting : settings) {
      Song().Param(kPiano, setting.name, setting.value).Param(kSaw, setting.name, setting.value);
    }
    ASSERT_TRUE(Instrument(kPiano).Start(2, 53, true));
    ASSERT_TRUE(Instrument(kSaw).Start(3, 53, true));
    const std::vector<int32_t> preset = Render(Instrument(kPiano), 2, 3000);
    EXPECT_EQ(preset, Render(Instrument(kSaw), 3, 3000));
    EXPECT_FALSE(Silent(preset, 0));
  }
}

TEST_F(SoundFontVoiceTest, WhateverLoopModeWasChosenTheZoneDecidesIt) {
  const char* modes[] = {"none", "loop", "ping pong", "oscillator", "looper sync", "slicer"};
  for (const char* mode : modes) {
    SCOPED_TRACE(mode);
    Song().Param(kPiano, "loopmode", mode);
    ASSERT_TRUE(Instrument(kPiano).Start(0, 48, true));
    EXPECT_EQ(Instrument(kPiano).GetVariable(SIP_LOOPMODE)->GetInt(), 1);
    Render(Instrument(kPiano), 0, 3000);
    EXPECT_FALSE(engine->GetVoice(kPiano, 0).IsFinished());

    Song().Param(kPiano, "loopmode", mode);
    ASSERT_TRUE(Instrument(kPiano).Start(0, 72, true));
    EXPECT_EQ(Instrument(kPiano).GetVariable(SIP_LOOPMODE)->GetInt(), 0);
    Render(Instrument(kPiano), 0, 3000);
    EXPECT_TRUE(engine->GetVoice(kPiano, 0).IsFinished());
  }
}

TEST_F(SoundFontVoiceTest, AZoneThatLoopsFromItsFirstFrameKeepsLooping) {
  fixtures::SoundFontSpec spec = fixtures::TestSoundFont();
  spec.samples[1].loopStart = 0;
  spec.samples[1].loopEnd = 400;
  spec.instruments[0].zones[1].generators.insert(spec.instruments[0].zones[1].generators.begin(),
                                                 fixtures::SampleModes(1));
  Open(spec);
  Song()
      .Param(kSquare, "root note", 67)
      .Param(kSquare, "loopmode", "loop")
      .Param(kSquare, "loopstart", 0)
      .Param(kSquare, "end", 400);
  ASSERT_TRUE(Instrument(kPiano).Start(0, 67, true));
  ASSERT_TRUE(Instrument(kSquare).Start(1, 67, true));
  EXPECT_EQ(Instrument(kPiano).GetVariable(SIP_LOOPMODE)->GetInt(), 1);
  const std::vector<int32_t> preset = Render(Instrument(kPiano), 0, 2000);
  EXPECT_EQ(preset, Render(Instrument(kSquare), 1, 2000));
  EXPECT_FALSE(engine->GetVoice(kPiano, 0).IsFinished());
  EXPECT_FALSE(Silent(preset, 2 * 1600));
}

TEST_F(SoundFontVoiceTest, OnePresetOnSeveralChannelsPlaysEachChannelsOwnZone) {
  Song().Param(kSaw, "root note", 48).Param(kSaw, "loopmode", "loop");
  Song().Param(kSaw, "loopstart", 200).Param(kSaw, "end", 500);
  Song().Param(kSquare, "root note", 67);
  SampleInstrument& piano = Instrument(kPiano);
  SampleInstrument& saw = Instrument(kSaw);
  SampleInstrument& square = Instrument(kSquare);
  // Channel 0 the looped zone, channel 1 the one-shot zone (whose start sets the instrument's
  // "loopmode" to none), channel 2 a note above the preset's keys, which takes the zone of
  // the note before it: the looped one. Then channel 3 the one-shot zone again.
  ASSERT_TRUE(piano.Start(0, 50, true));
  ASSERT_TRUE(piano.Start(1, 70, true));
  ASSERT_TRUE(piano.Start(2, 40, true));
  ASSERT_TRUE(piano.Start(2, 100, false));
  ASSERT_TRUE(piano.Start(3, 72, true));
  ASSERT_TRUE(saw.Start(4, 50, true));
  ASSERT_TRUE(square.Start(5, 70, true));
  ASSERT_TRUE(saw.Start(6, 100, false));
  ASSERT_TRUE(square.Start(7, 72, true));
  // Buffer by buffer in turn, as the mixer renders the channels of a tick, past the loop and
  // the one-shots' ends.
  for (int buffer = 0; buffer < 8; buffer++) {
    SCOPED_TRACE(buffer);
    EXPECT_EQ(Render(piano, 0, 441), Render(saw, 4, 441));
    EXPECT_EQ(Render(piano, 1, 441), Render(square, 5, 441));
    EXPECT_EQ(Render(piano, 2, 441), Render(saw, 6, 441));
    EXPECT_EQ(Render(piano, 3, 441), Render(square, 7, 441));
  }
  EXPECT_FALSE(engine->GetVoice(kPiano, 0).IsFinished());
  EXPECT_TRUE(engine->GetVoice(kPiano, 1).IsFinished());
  EXPECT_FALSE(engine->GetVoice(kPiano, 2).IsFinished());
}
