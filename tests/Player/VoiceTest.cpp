// The sample voice: pitch, loop modes, interpolation, crush, downsampling, pan, feedback and
// the edges of the sample.
#include "Foundation/Q15.h"
#include "Player/Voice/PanTable.h"
#include "TestSamples.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A mono ramp whose frame f holds 16 f + 1: every frame is told apart by its value.
std::vector<int16_t> Ramp(int frames) {
  std::vector<int16_t> data(frames);
  for (int i = 0; i < frames; i++) {
    // The values fit int16_t up to frame 2047 (32753); a longer ramp would wrap and repeat values.
    // No frame holds 0, which sets the ramp apart from silence.
    data[i] = static_cast<int16_t>(16 * i + 1);
  }
  return data;
}

// The mono value a source sample becomes on the left output with the voice's gains, drive
// and crush left at their defaults and no filter or feedback.
int32_t LeftOf(int16_t sample, const SampleVoice::Gains& gains) {
  // Sixteen-bit samples are scaled up by 15 bits, which cannot overflow: -32768 x 32768 is -2^30.
  // The gains are applied one at a time because each Q15 product is cut to whole units, so merging
  // them could change the last bit.
  int32_t x = sample * 32768;
  x = Q15::Mul(x, gains.volumeGain);
  x = Q15::Mul(x, gains.attenuationGain);
  return Q15::Mul(x, gains.gainA);
}

// The source frames a render at unit speed played, read back from the left output.
std::vector<int> PlayedFrames(const VoiceRig& rig, const std::vector<int32_t>& out) {
  // Inverts LeftOf: every frame's expected output is the key to its number. This needs sample
  // values that stay distinct after the gains, and gains that are the same now as during the
  // render. A blended or silent output that matches no key reads as -1.
  std::map<int32_t, int> frameOf;
  const SampleVoice::Gains gains = rig.voice->MakeGains();
  for (int f = 0; f < static_cast<int>(rig.frames.size()); f++) {
    frameOf[LeftOf(rig.frames[f], gains)] = f;
  }
  std::vector<int> frames;
  // Output is interleaved left and right, so a step of two visits the left values.
  for (size_t i = 0; i < out.size(); i += 2) {
    const auto found = frameOf.find(out[i]);
    frames.push_back(found == frameOf.end() ? -1 : found->second);
  }
  return frames;
}

std::vector<int> Range(int from, int to) { // inclusive, either direction
  std::vector<int> frames;
  // The end is tested after the push, so both ends are included and Range(5, 5) gives one frame.
  for (int f = from;; f += from <= to ? 1 : -1) {
    frames.push_back(f);
    if (f == to) {
      break;
    }
  }
  return frames;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

} // namespace

// Speed is in Q15 source frames per output frame: rate / 44100 x 2^(semitones / 12) x 32768, cut
// to a whole number. One semitone up gives 32768 x 1.05946 = 34716.5, hence 34716; a fine tune of
// 0 gives 32768 x 2^(-127 / 1536) = 30942.8, hence 30942.
TEST(SampleVoice, PitchFollowsNoteRootAndFineTune) {
  struct Case {
    int rate, root, fine, note;
    int32_t speed;
  };
  const Case cases[] = {
      {44100, 60, 0x7F, 60, 0x8000}, // the root note plays the sample at its rate
      {22050, 60, 0x7F, 72, 0x8000}, // an octave up doubles a half-rate sample
      {44100, 48, 0x7F, 48, 0x8000}, // "root note" moves the pitch with it
      {44100, 60, 0xFF, 60, 34716},  // +128/128 = one semitone up
      {44100, 60, 0x00, 60, 30942},  // -127/128 semitone
      {44100, 60, 0x7F, 48, 0x4000}, // an octave down
  };
  for (const Case& c : cases) {
    VoiceRig rig;
    rig.SetSample(Ramp(100), 1, c.rate);
    rig.note.rootNote = c.root;
    rig.note.fineTune = c.fine;
    ASSERT_TRUE(rig.Start(c.note));
    EXPECT_EQ(rig.voice->GetSpeed(), c.speed) << "rate " << c.rate << " note " << c.note;
    EXPECT_EQ(rig.voice->GetBaseSpeed(), c.speed);
  }
}

TEST(SampleVoice, NotesAboveTheRangeFoldDownByOctaves) {
  // Root notes of 0 in the instrument and the source put note 127 at 187 semitones above
  // the root: folded to 127, as with an instrument root of 0 over a source root of 60.
  VoiceRig folded;
  folded.SetSample(Ramp(100), 1);
  folded.note.rootNote = 0;
  folded.source.rootNote = 0;
  // Five octaves come off: 187 - 60 = 127, the highest distance that is left alone.
  ASSERT_TRUE(folded.Start(127));
  VoiceRig plain;
  plain.SetSample(Ramp(100), 1);
  plain.note.rootNote = 0;
  ASSERT_TRUE(plain.Start(127));
  EXPECT_EQ(folded.voice->GetSpeed(), plain.voice->GetSpeed());
  ASSERT_TRUE(folded.Start(116)); // 176 semitones fold to 128, then to 116
  ASSERT_TRUE(plain.Start(116));
  EXPECT_EQ(folded.voice->GetSpeed(), plain.voice->GetSpeed());
}

TEST(SampleVoice, OscillatorAndLooperSyncSpeedsComeFromTheLoopLength) {
  VoiceRig oscillator;
  oscillator.SetSample(Ramp(400), 1);
  oscillator.note.loopMode = kLoopOscillator;
  oscillator.note.loopStart = 100;
  oscillator.note.loopEnd = 200;
  // Note 60 plays the 100 frames of the loop as one cycle of about 261.6 Hz, whatever the pitch of
  // the recording.
  ASSERT_TRUE(oscillator.Start(60));
  // int(100 x 261.62558 / 44100 x 32768) in float
  EXPECT_EQ(oscillator.voice->GetSpeed(), 19439);
  // An oscillator begins at its loop start, not at note.start.
  EXPECT_EQ(oscillator.voice->GetPosition(), 100.0f);

  VoiceRig looper;
  looper.SetSample(std::vector<int16_t>(88200, 0), 1);
  looper.note.loopMode = kLoopLooperSync;
  looper.note.loopEnd = 88200;
  ASSERT_TRUE(looper.Start(60)); // 88200 frames over 96 table ticks of 918 frames
  // 88200 / (96 x 918) x 32768 = 32794.8. A tick of 918.75 frames would give exactly 0x8000, so
  // this value also pins the tick to whole frames.
  EXPECT_EQ(looper.voice->GetSpeed(), 32794);
}

TEST(SampleVoice, OscillatorPhaseRunsOnUnlessTheInstrumentIsNew) {
  VoiceRig rig;
  rig.SetSample(Ramp(400), 1);
  rig.note.loopMode = kLoopOscillator;
  rig.note.loopStart = 100;
  rig.note.loopEnd = 200;
  ASSERT_TRUE(rig.Start(60));
  // Moves the phase by 37 x 0.593 = 21.9 frames, to about 121.9: inside the loop and away from its
  // start.
  rig.Render(37);
  const float phase = rig.voice->GetPosition();
  EXPECT_NE(phase, 100.0f);
  ASSERT_TRUE(rig.Start(62, false));
  EXPECT_EQ(rig.voice->GetPosition(), phase);
  ASSERT_TRUE(rig.Start(62, true));
  EXPECT_EQ(rig.voice->GetPosition(), 100.0f);
}

// The last frame is needed only as the neighbour to blend towards, so 50 frames give 49 outputs, 0
// to 48.
TEST(SampleVoice, PlainSampleEndsAtTheFrameBeforeItsEnd) {
  VoiceRig rig;
  rig.SetSample(Ramp(50), 1);
  ASSERT_TRUE(rig.Start(60));
  bool sounded = false;
  const std::vector<int32_t> out = rig.Render(60, true, &sounded);
  EXPECT_TRUE(sounded); // a voice that finishes inside the buffer still reports sound
  EXPECT_TRUE(rig.voice->IsFinished());
  std::vector<int> expected = Range(0, 48);
  expected.resize(60, 0); // the rest stays silent
  std::vector<int> played = PlayedFrames(rig, out);
  // Silence belongs to no frame, so these entries are set to 0 to match the padding above. The
  // check on the output itself is what proves the silence.
  for (size_t i = 49; i < played.size(); i++) {
    EXPECT_EQ(out[2 * i], 0);
    played[i] = 0;
  }
  EXPECT_EQ(played, expected);
  rig.Render(10, true, &sounded);
  EXPECT_FALSE(sounded);
}

TEST(SampleVoice, PingPongTurnsAtBothLoopPoints) {
  VoiceRig rig;
  rig.SetSample(Ramp(300), 1);
  rig.note.loopMode = kLoopPingPong;
  rig.note.loopStart = 100;
  rig.note.loopEnd = 200;
  ASSERT_TRUE(rig.Start(60));
  const std::vector<int> played = PlayedFrames(rig, rig.Render(500));
  // The turning frames 199 and 100 sound once per turn, not twice. The counts are 200 + 99 + 99 +
  // 99 + 3 = 500. The loop end is exclusive here, and the frame before it does play, unlike in a
  // plain loop.
  const std::vector<int> expected = Concat(
      Concat(Concat(Concat(Range(0, 199), Range(198, 100)), Range(101, 199)), Range(198, 100)),
      Range(101, 103));
  EXPECT_EQ(played, expected);
}

TEST(SampleVoice, LoopJumpsBackToTheLoopStart) {
  VoiceRig rig;
  rig.SetSample(Ramp(300), 1);
  rig.note.loopMode = kLoopLoop;
  rig.note.loopStart = 20;
  rig.note.loopEnd = 40;
  ASSERT_TRUE(rig.Start(60));
  const std::vector<int> played = PlayedFrames(rig, rig.Render(80));
  // Frame 39 is not played: the voice jumps on reaching it, so a loop of 20 to 40 repeats every 19
  // frames. The counts are 39 + 19 + 19 + 3 = 80.
  const std::vector<int> expected =
      Concat(Concat(Concat(Range(0, 38), Range(20, 38)), Range(20, 38)), Range(20, 22));
  EXPECT_EQ(played, expected);
}

TEST(SampleVoice, StartBeyondTheEndPlaysBackwardsDownToTheEnd) {
  VoiceRig rig;
  rig.SetSample(Ramp(400), 1);
  rig.note.start = 300;
  rig.note.loopEnd = 100;
  ASSERT_TRUE(rig.Start(60));
  EXPECT_TRUE(rig.voice->IsReversed());
  const std::vector<int32_t> out = rig.Render(250);
  std::vector<int> played = PlayedFrames(rig, out);
  // 300 down to 100 is 201 frames; the end frame itself sounds when running backwards. The silent
  // rest of the 250 is dropped.
  played.resize(201);
  EXPECT_EQ(played, Range(300, 100));
  EXPECT_TRUE(rig.voice->IsFinished());
}

TEST(SampleVoice, LoopWithItsEndBeforeItsStartRunsBackwards) {
  VoiceRig rig;
  rig.SetSample(Ramp(400), 1);
  rig.note.loopMode = kLoopLoop;
  rig.note.start = 250;
  rig.note.loopStart = 200;
  rig.note.loopEnd = 150;
  ASSERT_TRUE(rig.Start(60));
  const std::vector<int> played = PlayedFrames(rig, rig.Render(160));
  // Each pass runs from the loop start down to the loop end, both included: 101 + 51 + 8 = 160
  // frames.
  EXPECT_EQ(played, Concat(Concat(Range(250, 150), Range(200, 150)), Range(200, 193)));
}

TEST(SampleVoice, SlicerNotesChooseTheirSlice) {
  VoiceRig rig;
  rig.SetSample(Ramp(1000), 1);
  rig.note.loopMode = kLoopSlicer;
  rig.note.slices = 4;
  // Slices count from 0 and are 1000 / 4 = 250 frames long, so note 2 covers 500 to 750. As with a
  // plain sample, the last frame before the end is not played, which leaves 249 outputs.
  ASSERT_TRUE(rig.Start(2));
  EXPECT_EQ(rig.voice->GetSpeed(), 0x8000); // pitch follows the root note only
  EXPECT_EQ(rig.voice->GetPosition(), 500.0f);
  EXPECT_EQ(rig.voice->GetLoopEnd(), 750);
  std::vector<int> played = PlayedFrames(rig, rig.Render(300));
  played.resize(249);
  EXPECT_EQ(played, Range(500, 748));
  EXPECT_TRUE(rig.voice->IsFinished());
}

TEST(SampleVoice, SlicerNotePastTheLastSliceIsSilent) {
  VoiceRig rig;
  rig.SetSample(Ramp(1000), 1);
  rig.note.loopMode = kLoopSlicer;
  rig.note.slices = 4;
  ASSERT_TRUE(rig.Start(1));
  // Leaves the voice in the middle of slice 1, so the refused note that follows must also silence
  // what was sounding.
  rig.Render(100);
  EXPECT_FALSE(rig.Start(4));
  // Starts as true so that the false below can only come from Render.
  bool sounded = true;
  rig.Render(100, true, &sounded);
  EXPECT_FALSE(sounded);
  // A later slice note plays normally again.
  ASSERT_TRUE(rig.Start(3));
  EXPECT_EQ(rig.voice->GetPosition(), 750.0f);
}

TEST(SampleVoice, NoInterpolationTakesTheNearerFrame) {
  VoiceRig rig;
  rig.SetSample(Ramp(100), 1, 11025); // a quarter frame per output frame
  // Without blending, each output is exactly one sample value, which lets PlayedFrames work at a
  // quarter of unit speed.
  rig.render.interpolation = kInterpolationNone;
  ASSERT_TRUE(rig.Start(60));
  const std::vector<int> played = PlayedFrames(rig, rig.Render(8));
  // fractions 0, 0.25, 0.5, 0.75: x1 only above one half
  EXPECT_EQ(played, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2}));
}

TEST(SampleVoice, LinearInterpolationBlendsNeighbours) {
  VoiceRig rig;
  rig.SetSample(Ramp(100), 1, 11025);
  ASSERT_TRUE(rig.Start(60));
  const std::vector<int32_t> out = rig.Render(4);
  const SampleVoice::Gains gains = rig.voice->MakeGains();
  // frame 0 at a quarter: 1 + 16 / 4 = 5 in sample units, exactly
  EXPECT_EQ(out[2], LeftOf(5, gains));
  // Index 4 is the left value of the third output, at position 0.5: 1 + 16 / 2 = 9.
  EXPECT_EQ(out[4], LeftOf(9, gains));
}

TEST(SampleVoice, InterpolationAtTheLastFrameReadsInsideTheSample) {
  // Backwards from a position just below the sample's length: the frame after the last one
  // reads as the last one.
  VoiceRig rig;
  rig.SetSample(Ramp(10), 1);
  rig.note.start = 9;
  // An end below the start makes the voice run backwards. Forwards, a sample of ten frames stops
  // after frame 8, so it could not sound from frame 9.
  rig.note.loopEnd = 0;
  ASSERT_TRUE(rig.Start(60));
  rig.Command("PLOF", 0xFF00); // 255 x 10 / 256 = 9.96 frames
  EXPECT_GT(rig.voice->GetPosition(), 9.0f);
  const std::vector<int32_t> out = rig.Render(3);
  // Blending with a frame past the end would move the result away from frame 9's own value, 145.
  EXPECT_EQ(out[0], LeftOf(rig.frames[9], rig.voice->MakeGains()));
}

TEST(SampleVoice, LoopPointsOutsideTheSampleNeverReadOutsideIt) {
  // Values a hand-made save file may hold; the guards and the sanitizers watch the reads.
  struct Case {
    int mode, start, loopStart, loopEnd;
  };
  const Case cases[] = {
      {kLoopNone, 0, 0, 1000},       {kLoopLoop, 5, -50, 500},    {kLoopPingPong, 90, 200, -30},
      {kLoopOscillator, 0, -10, 30}, {kLoopLooperSync, 0, 80, 9}, {kLoopNone, 5000, 0, -7},
  };
  for (const Case& c : cases) {
    VoiceRig rig;
    // Together with note 67 this gives the modes that follow the pitch a speed of 96000 / 44100 x
    // 2^(7 / 12) = 3.26 frames per output, so a step can overshoot a loop point by several frames.
    rig.SetSample(Ramp(100), 1, 96000);
    rig.note.loopMode = c.mode;
    rig.note.start = c.start;
    rig.note.loopStart = c.loopStart;
    rig.note.loopEnd = c.loopEnd;
    rig.note.downsample = c.mode == kLoopLoop ? 2 : 0;
    // Refusing such a note is an accepted outcome; only voices that do start are rendered.
    if (!rig.Start(67)) {
      continue;
    }
    for (int tick = 0; tick < 5; tick++) {
      rig.Render(919);
    }
  }
}

// The mask keeps crush + 1 bits. Samples are scaled up by 15 bits, so bit 31 merely repeats the
// sign in bit 30, and a crush of 8 leaves 8 bits of the sample itself. Changed settings are picked
// up by the next Start.
TEST(SampleVoice, CrushKeepsTheTopBitsAndSixteenKeepsAll) {
  VoiceRig rig;
  rig.SetSample(Ramp(100), 1);
  rig.note.crush = 16;
  ASSERT_TRUE(rig.Start(60));
  EXPECT_EQ(rig.voice->MakeGains().crushMask, 0xFFFFFFFFu);
  rig.note.crush = 8;
  ASSERT_TRUE(rig.Start(60));
  EXPECT_EQ(rig.voice->MakeGains().crushMask, 0xFF800000u); // top 9 bits
  rig.note.crush = 1;
  ASSERT_TRUE(rig.Start(60));
  EXPECT_EQ(rig.voice->MakeGains().crushMask, 0xC0000000u);
}

TEST(SampleVoice, DriveAndCrushShapeTheSignalBeforeTheVolume) {
  VoiceRig rig;
  rig.SetSample(std::vector<int16_t>(20, 12345), 1);
  rig.note.crush = 4;
  rig.note.crushDrive = 0x80;
  ASSERT_TRUE(rig.Start(60));
  const std::vector<int32_t> out = rig.Render(4);
  const SampleVoice::Gains gains = rig.voice->MakeGains();
  EXPECT_EQ(gains.driveGain, 16448); // int(128 x 128.50197)
  // The order is drive, crush, volume, attenuation, pan; masking after the volume would give other
  // bits. Here 12345 x 16448 = 203050560, and keeping the top 5 bits leaves 134217728.
  int32_t x = Q15::Mul(12345 * 32768, 16448);
  x = static_cast<int32_t>(static_cast<uint32_t>(x) & 0xF8000000u); // 5 bits
  x = Q15::Mul(Q15::Mul(x, gains.volumeGain), gains.attenuationGain);
  EXPECT_EQ(out[0], Q15::Mul(x, gains.gainA));
}

TEST(SampleVoice, DownsampleHoldsFramesCountedFromTheStart) {
  VoiceRig rig;
  rig.SetSample(Ramp(100), 1);
  rig.note.start = 3;
  rig.note.downsample = 3;
  ASSERT_TRUE(rig.Start(60));
  const std::vector<int> played = PlayedFrames(rig, rig.Render(20));
  // A downsample of 3 holds each frame for 2^3 = 8. Counting from the start frame gives 3, 11 and
  // 19.
  EXPECT_EQ(played, (std::vector<int>{3,  3,  3,  3,  3,  3,  3,  3,  11, 11,
                                      11, 11, 11, 11, 11, 11, 19, 19, 19, 19}));
}

TEST(SampleVoice, LegacyDownsamplingMasksTheByteOffset) {
  VoiceRig rig;
  rig.SetSample(Ramp(100), 1);
  rig.note.start = 3;
  rig.note.downsample = 3; // 8 bytes: four mono frames
  rig.render.legacyDownsampling = true;
  ASSERT_TRUE(rig.Start(60));
  const std::vector<int> played = PlayedFrames(rig, rig.Render(10));
  // Frame 3 is at byte 6, which masks down to byte 0, so the first output comes from before the
  // start. Frames 4 to 7 are bytes 8 to 14 and all read byte 8, which is frame 4.
  EXPECT_EQ(played, (std::vector<int>{0, 4, 4, 4, 4, 8, 8, 8, 8, 12}));
}

TEST(SampleVoice, PanSpreadsMonoWithEqualPower) {
  struct Case {
    int pan;
    int32_t left, right;
  };
  // The left gain rises with pan, so 0 is fully right and 0xFE fully left. In the middle each side
  // gets 32768 / sqrt(2) = 23170, which keeps the summed power constant.
  const Case cases[] = {{0x7F, 23170, 23170}, {0, 0, 32768}, {0xFE, 32768, 0}};
  for (const Case& c : cases) {
    VoiceRig rig;
    rig.SetSample(std::vector<int16_t>(20, 1000), 1);
    rig.note.pan = c.pan;
    ASSERT_TRUE(rig.Start(60));
    const std::vector<int32_t> out = rig.Render(2);
    const SampleVoice::Gains gains = rig.voice->MakeGains();
    const int32_t mono = Q15::Mul(Q15::Mul(1000 * 32768, gains.volumeGain), gains.attenuationGain);
    EXPECT_EQ(out[0], Q15::Mul(mono, c.left)) << "pan " << c.pan;
    EXPECT_EQ(out[1], Q15::Mul(mono, c.right)) << "pan " << c.pan;
  }
  EXPECT_EQ(PanTable::Get()[0], 0);
  EXPECT_EQ(PanTable::Get()[127], 23170);
  EXPECT_EQ(PanTable::Get()[254], 32768);
}

TEST(SampleVoice, StereoSendsItsSecondChannelLeftAndItsFirstRight) {
  VoiceRig rig;
  rig.SetSample(TestSamples::Stereo(std::vector<int16_t>(20, 100), std::vector<int16_t>(20, -300)),
                2);
  // Centre pan gives both sides the same gain, so LeftOf can predict the right output too.
  rig.note.pan = 0x7F;
  ASSERT_TRUE(rig.Start(60));
  const std::vector<int32_t> out = rig.Render(2);
  const SampleVoice::Gains gains = rig.voice->MakeGains();
  EXPECT_EQ(out[0], LeftOf(-300, gains));
  EXPECT_EQ(out[1], LeftOf(100, gains));
}

TEST(SampleVoice, FilterIsOffAtFullCutoffWithoutResonance) {
  VoiceRig open;
  open.SetSample(TestSamples::Saw(400, 37), 1);
  ASSERT_TRUE(open.Start(60));
  const std::vector<int32_t> openOut = open.Render(300);
  const SampleVoice::Gains gains = open.voice->MakeGains();
  for (int i = 0; i < 300; i++) {
    ASSERT_EQ(openOut[2 * i], LeftOf(open.frames[i], gains)) << i;
  }
  // An untouched history shows that the filter did not run at all, rather than ran without audible
  // effect.
  EXPECT_EQ(open.channel->filter.history[0].low, 0);

  VoiceRig closed;
  closed.SetSample(TestSamples::Saw(400, 37), 1);
  // The cutoff is the one setting that differs from the first voice, and this value is already
  // enough to switch the filter on.
  closed.note.filterCut = 0xFE;
  ASSERT_TRUE(closed.Start(60));
  EXPECT_NE(closed.Render(300), openOut);
  EXPECT_NE(closed.channel->filter.history[0].low, 0);
}

TEST(SampleVoice, FeedbackDelayIsTPlusOneFrames) {
  struct Case {
    int mode, tune, delay, feedbackMode;
  };
  // In these cases t is the tune less one: 0xB0 is 176, so t = 175, which gives 10 x 175 + 1 =
  // 1751 or 256 - 175 = 81.
  const Case cases[] = {
      {kLoopNone, 0x10, 16, 1},       // t = 15: t + 1
      {kLoopNone, 0xB0, 1751, 1},     // t = 175: 10 t + 1
      {kLoopOscillator, 0x10, 16, 1}, // oscillator below 128: t + 1, added
      {kLoopOscillator, 0xB0, 81, 2}, // oscillator from 128: 256 - t, subtracted
  };
  for (const Case& c : cases) {
    VoiceRig rig;
    std::vector<int16_t> impulse(4000, 0);
    impulse[0] = 20000;
    rig.SetSample(impulse, 1);
    rig.note.loopMode = c.mode;
    rig.note.feedbackTune = c.tune;
    rig.note.feedbackMix = 0x80;
    ASSERT_TRUE(rig.Start(60));
    std::vector<int32_t> out;
    // 3 x 919 = 2757 frames are enough to hear the longest delay, 1751, and fewer than the
    // sample's 4000, so the voice is still playing.
    for (int tick = 0; tick < 3; tick++) {
      const std::vector<int32_t> part = rig.Render(919);
      out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_EQ(rig.voice->GetFeedbackMode(), c.feedbackMode) << "tune " << c.tune;
    // Both indices run round a ring. Adding its length before the modulo keeps the lag positive
    // when the write index has wrapped and the read index has not.
    const int lag = (rig.voice->GetFeedbackWriteIndex() - rig.voice->GetFeedbackReadIndex() +
                     ChannelState::kFeedbackFrames) %
                    ChannelState::kFeedbackFrames;
    EXPECT_EQ(lag, c.delay) << "tune " << c.tune;
    // An oscillator repeats the sample, impulse included, so an echo could not be told from the
    // next cycle.
    if (c.mode == kLoopNone) {
      // The impulse comes back exactly that many frames later, and nowhere before.
      int echo = -1;
      for (int i = 1; i < static_cast<int>(out.size()) / 2; i++) {
        if (out[2 * i] != 0) {
          echo = i;
          break;
        }
      }
      EXPECT_EQ(echo, c.delay) << "tune " << c.tune;
      // Stops here if no echo was found, since -1 would index before the output.
      ASSERT_GT(echo, 0);
      EXPECT_GT(out[2 * echo], 0);
    }
  }
}
