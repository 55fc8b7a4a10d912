// The sample instrument's commands as the voice carries them out: slides, pitch ramps, the
// arpeggio, filter and crush settings, play and loop offsets and the loop retrigger.
#include "Foundation/Q15.h"
#include "TestSamples.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

VoiceRig LoopingRig(int frames = 4000) {
  VoiceRig rig;
  rig.SetSample(TestSamples::Saw(frames, 64), 1);
  rig.note.loopMode = kLoopLoop;
  return rig;
}

// One tick at 120 BPM, alternating 918 and 919 frames as the output carries the fraction.
void Tick(VoiceRig& rig, int tick, bool tableTick = true) {
  rig.Render(tick % 4 == 3 ? 918 : 919, tableTick);
}

} // namespace

TEST(VoiceCommands, VolumeSlideWithoutSpeedJumpsAtTheNextUpdate) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(60));
  rig.Command("VOLM", 0x0040);
  EXPECT_EQ(rig.voice->GetVolume(), 0x80 * 32768); // nothing moves before the render
  rig.Render(1);
  EXPECT_EQ(rig.voice->GetVolume(), 0x40 * 32768);
}

TEST(VoiceCommands, VolumeSlideTakesAboutFourTableTicksPerSpeedStep) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(60));
  rig.Command("VOLM", 0x1040);
  int reached = -1;
  int32_t previous = rig.voice->GetVolume();
  for (int tick = 0; tick < 100 && reached < 0; tick++) {
    Tick(rig, tick);
    EXPECT_LE(rig.voice->GetVolume(), previous); // monotonic towards the target
    previous = rig.voice->GetVolume();
    if (previous == 0x40 * 32768) {
      reached = tick + 1;
    }
  }
  // 4 x 16 = 64 table ticks by the ramp's own measure; every buffer also updates at its
  // first frame, which makes the slide a little faster.
  EXPECT_GE(reached, 55);
  EXPECT_LE(reached, 66);
}

TEST(VoiceCommands, PanSlideTreats255As254) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(60));
  rig.Command("PAN ", 0x00FF);
  rig.Render(10);
  EXPECT_EQ(rig.voice->GetPan(), 254 * 32768);
  EXPECT_EQ(rig.voice->MakeGains().gainB, 0);
}

TEST(VoiceCommands, FilterCommandSetsCutoffAndResonanceAndStopsTheirSlides) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(60));
  rig.Command("FCUT", 0x2010);
  rig.Command("VOLM", 0x2010);
  rig.Command("FRES", 0x2080);
  ASSERT_EQ(rig.voice->GetActiveCount(), 3);
  rig.Render(500);
  EXPECT_LT(rig.voice->GetCutoff(), 0x8000);
  rig.Command("FLTR", 0x8000);
  EXPECT_EQ(rig.voice->GetCutoff(), 16448); // int(128 x 128.50197)
  EXPECT_EQ(rig.voice->GetResonance(), 0);
  ASSERT_EQ(rig.voice->GetActiveCount(), 1);
  EXPECT_EQ(rig.voice->GetActive(0), &rig.voice->GetVolumeRamp());
  rig.Render(500);
  EXPECT_EQ(rig.voice->GetCutoff(), 16448); // the slide no longer moves it
}

TEST(VoiceCommands, CutoffSlideMovesFromTheCurrentValueToTheTarget) {
  VoiceRig rig = LoopingRig();
  rig.note.filterCut = 0x80;
  ASSERT_TRUE(rig.Start(60));
  rig.Command("FCUT", 0x01FF);
  for (int tick = 0; tick < 20; tick++) {
    Tick(rig, tick);
  }
  // 0xFF x 0.0039215689 is just below 1.0
  EXPECT_EQ(rig.voice->GetCutoff(),
            rig.voice->GetCutoffRamp().GetTarget() + Q15::Truncate(128 * 128.50197f));
  EXPECT_GE(rig.voice->GetCutoff(), 32767);
}

TEST(VoiceCommands, PlayOffsetJumpsToChunksOfTheSample) {
  VoiceRig rig = LoopingRig(1000);
  ASSERT_TRUE(rig.Start(60));
  rig.Command("PLOF", 0x8000);
  EXPECT_EQ(rig.voice->GetPosition(), 500.0f);
  rig.Command("PLOF", 0x00FF); // one chunk back
  EXPECT_FLOAT_EQ(rig.voice->GetPosition(), 500.0f - 1000.0f / 256);
  rig.Command("PLOF", 0x0100); // chunk 1
  rig.Command("PLOF", 0x00FE); // two chunks back from chunk 1 wraps to the end
  EXPECT_FLOAT_EQ(rig.voice->GetPosition(), 1000.0f - 1000.0f / 256);
}

TEST(VoiceCommands, LoopOffsetMovesBothLoopPointsWhenTheyStayInside) {
  VoiceRig rig = LoopingRig(1000);
  rig.note.loopStart = 100;
  rig.note.loopEnd = 900;
  ASSERT_TRUE(rig.Start(60));
  rig.Command("LPOF", 0xFFF6); // -10
  EXPECT_EQ(rig.voice->GetLoopStart(), 90);
  EXPECT_EQ(rig.voice->GetLoopEnd(), 890);
  rig.Command("LPOF", 0x0064); // +100: 990 < 1000
  EXPECT_EQ(rig.voice->GetLoopStart(), 190);
  EXPECT_EQ(rig.voice->GetLoopEnd(), 990);
  rig.Command("LPOF", 0x000A); // 1000 is not inside: nothing
  EXPECT_EQ(rig.voice->GetLoopEnd(), 990);
  rig.Command("LPOF", 0x10000 - 190); // down by 190 is not below the loop start: nothing
  EXPECT_EQ(rig.voice->GetLoopStart(), 190);
  rig.Command("LPOF", 0x10000 - 189);
  EXPECT_EQ(rig.voice->GetLoopStart(), 1);
}

TEST(VoiceCommands, ArpeggioStepsOncePerTableTickFromTheTableTickAfterTheCommand) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(60));
  rig.Command("ARPG", 0x3000);
  const int32_t base = rig.voice->GetBaseSpeed();
  const int32_t third = Q15::Mul(base, static_cast<int32_t>(std::exp2(3 / 12.0) * 32768));
  std::vector<int32_t> speeds;
  for (int tick = 0; tick < 4; tick++) {
    Tick(rig, tick);
    speeds.push_back(rig.voice->GetSpeed());
  }
  // The command's own tick is unshifted; then +3 and the plain note alternate.
  EXPECT_EQ(speeds, (std::vector<int32_t>{base, third, base, third}));
  // Ticks that are not table ticks keep the entry.
  rig.Render(919, false);
  EXPECT_EQ(rig.voice->GetSpeed(), third);
  Tick(rig, 4);
  EXPECT_EQ(rig.voice->GetSpeed(), base);
}

TEST(VoiceCommands, ArpeggioGivenOnATickThatIsNoTableTickStartsAtTheNextTableTick) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(60));
  rig.Command("ARPG", 0x3000);
  const int32_t base = rig.voice->GetBaseSpeed();
  rig.Render(919, false);
  EXPECT_EQ(rig.voice->GetSpeed(), base);
  rig.Render(919, true);
  EXPECT_EQ(rig.voice->GetSpeed(),
            Q15::Mul(base, static_cast<int32_t>(std::exp2(3 / 12.0) * 32768)));
}

TEST(VoiceCommands, ArpeggioCountsEveryNibbleUpToTheLastNonZero) {
  struct Case {
    uint16_t parameter;
    std::vector<int> semitones; // from the command's tick on
  };
  const Case cases[] = {
      {0x4700, {0, 4, 7, 0, 4, 7, 0}},
      {0x0470, {0, 0, 4, 7, 0, 0, 4}},
      {0x0000, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    VoiceRig rig = LoopingRig();
    ASSERT_TRUE(rig.Start(60));
    rig.Command("ARPG", c.parameter);
    const int32_t base = rig.voice->GetBaseSpeed();
    for (size_t tick = 0; tick < c.semitones.size(); tick++) {
      Tick(rig, static_cast<int>(tick));
      const int32_t expected =
          Q15::Mul(base, static_cast<int32_t>(std::exp2(c.semitones[tick] / 12.0) * 32768));
      EXPECT_EQ(rig.voice->GetSpeed(), expected) << std::hex << c.parameter << " tick " << tick;
    }
  }
}

TEST(VoiceCommands, CrushCommandChangesOnlyTheNonZeroParts) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(60));
  rig.Command("CRSH", 0x3008);
  EXPECT_EQ(rig.voice->GetDrive(), 0x30);
  EXPECT_EQ(rig.voice->GetCrushBits(), 8);
  rig.Command("CRSH", 0x0004);
  EXPECT_EQ(rig.voice->GetDrive(), 0x30);
  EXPECT_EQ(rig.voice->GetCrushBits(), 4);
  rig.Command("CRSH", 0x2000);
  EXPECT_EQ(rig.voice->GetDrive(), 0x20);
  EXPECT_EQ(rig.voice->GetCrushBits(), 4);
}

TEST(VoiceCommands, LinearPitchSlideApproachesTheInterval) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(60));
  rig.Command("PTCH", 0x040C); // an octave up
  const int32_t base = rig.voice->GetBaseSpeed();
  int32_t previous = base;
  for (int tick = 0; tick < 60; tick++) {
    Tick(rig, tick);
    EXPECT_GE(rig.voice->GetSpeed(), previous);
    previous = rig.voice->GetSpeed();
  }
  EXPECT_EQ(rig.voice->GetSpeed(), Q15::Mul(base, 0x10000));
  rig.Command("PTCH", 0x00F4); // an octave below the base pitch, at once
  rig.Render(1);
  EXPECT_EQ(rig.voice->GetSpeed(), Q15::Mul(base, 0x4000));
}

TEST(VoiceCommands, LegatoWithoutIntervalSlidesFromThePreviousNote) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(48));
  rig.Render(919);
  EXPECT_EQ(rig.channel->lastNote, 48);
  ASSERT_TRUE(rig.Start(60, false));
  rig.Command("LEGA", 0x0800);
  rig.Render(1);
  const int32_t base = rig.voice->GetBaseSpeed();
  // Starts an octave below (2^-1) and rises to the note.
  EXPECT_GT(rig.voice->GetSpeed(), base / 2);
  EXPECT_LT(rig.voice->GetSpeed(), base / 2 + base / 20);
  int32_t previous = rig.voice->GetSpeed();
  for (int tick = 0; tick < 80; tick++) {
    Tick(rig, tick);
    EXPECT_GE(rig.voice->GetSpeed(), previous);
    previous = rig.voice->GetSpeed();
  }
  EXPECT_EQ(rig.voice->GetSpeed(), base);
  EXPECT_EQ(rig.voice->GetLegatoRamp().GetFactor(), 0); // rising ramps stop at the target
}

TEST(VoiceCommands, LegatoWithIntervalFallsToItAtOnceWithoutSpeed) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(60));
  rig.Command("LEGA", 0x00F4); // -12 semitones, speed 0: jump
  rig.Render(1);
  EXPECT_EQ(rig.voice->GetSpeed(), Q15::Mul(rig.voice->GetBaseSpeed(), 0x4000));
}

TEST(VoiceCommands, FineTuneSlideMovesAFractionOfASemitone) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(60));
  rig.Command("PFIN", 0x0040); // 64 / 128: half a semitone up, at once
  rig.Render(1);
  const int32_t base = rig.voice->GetBaseSpeed();
  const int32_t semitone = Q15::Truncate(exp2f(0.5f * 0.083333336f) * 32768.0f);
  EXPECT_EQ(rig.voice->GetSpeed(), Q15::Mul(base, semitone));
  EXPECT_GT(semitone, 0x8000);
  rig.Command("PFIN", 0x1000); // back to none, slowly, from where the ramp stands
  EXPECT_EQ(rig.voice->GetFineTuneRamp().GetCurrent(), semitone);
  for (int tick = 0; tick < 100; tick++) {
    Tick(rig, tick);
  }
  EXPECT_EQ(rig.voice->GetSpeed(), base);
}

TEST(VoiceCommands, RetriggerReplaysTheLastTableTicks) {
  VoiceRig rig = LoopingRig(40000);
  rig.note.loopStart = 0;
  ASSERT_TRUE(rig.Start(60));
  rig.render.framesPerTableTick = 1000.0f;
  rig.Command("RTRG", 0x0002); // every 2 table ticks, no advance
  std::vector<float> positions;
  for (int tick = 0; tick < 6; tick++) {
    rig.Render(1000);
    positions.push_back(rig.voice->GetPosition());
  }
  // Countdown 2, 1, then a jump back by two ticks' worth before the third render.
  EXPECT_EQ(positions, (std::vector<float>{1000, 2000, 1000, 2000, 1000, 2000}));
  rig.Command("RTRG", 0x0100); // off
  rig.Render(1000);
  EXPECT_EQ(rig.voice->GetPosition(), 3000.0f);
}

TEST(VoiceCommands, RetriggerWithAdvanceCreepsForward) {
  VoiceRig rig = LoopingRig(40000);
  ASSERT_TRUE(rig.Start(60));
  rig.render.framesPerTableTick = 1000.0f;
  rig.Command("RTRG", 0x0102); // every 2 table ticks, one tick forward per repeat
  std::vector<float> positions;
  for (int tick = 0; tick < 6; tick++) {
    rig.Render(1000);
    positions.push_back(rig.voice->GetPosition());
  }
  EXPECT_EQ(positions, (std::vector<float>{1000, 2000, 2000, 3000, 3000, 4000}));
}

TEST(VoiceCommands, ANewInstrumentDisablesEverySlide) {
  VoiceRig rig = LoopingRig();
  ASSERT_TRUE(rig.Start(60));
  rig.Command("VOLM", 0x1010);
  rig.Command("ARPG", 0x3000);
  rig.Command("RTRG", 0x0104);
  ASSERT_TRUE(rig.Start(62, false));
  EXPECT_EQ(rig.voice->GetActiveCount(), 2); // a plain note keeps them running
  EXPECT_TRUE(rig.voice->IsRetriggerOn());
  ASSERT_TRUE(rig.Start(62, true));
  EXPECT_EQ(rig.voice->GetActiveCount(), 0);
  EXPECT_FALSE(rig.voice->GetVolumeRamp().IsEnabled());
  EXPECT_FALSE(rig.voice->IsRetriggerOn());
}
