// The specialised frame loops against the plain per-frame path: for every configuration and
// through loop ends, slides, feedback and odd buffer sizes, both give the same bits, the same
// position and the same channel state.
#include "TestSamples.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// A command for one tick of the test's loop, which counts from 0 to 39; a tick outside that range
// would not be given. Commands that share a tick are given in list order. The code needs four
// characters, padded with a space where it is shorter, as in "PAN ".
struct TimedCommand {
  int tick;
  const char* code;
  uint16_t parameter;
};

// One configuration to compare. setup runs on three separate rigs for each table ratio, so it must
// put the same values into whichever rig it gets and keep nothing between calls.
struct PathCase {
  std::string name;
  std::function<void(VoiceRig&)> setup;
  int note;
  std::vector<TimedCommand> commands;
};

// Averages two sounds at the length of the first, repeating the second if it is shorter; the
// second must not be empty, as its size is a divisor. The sum is taken in int, so even -32768 +
// -32768 = -65536 halves to a value that fits 16 bits.
std::vector<int16_t> Mix(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  std::vector<int16_t> out(a.size());
  for (size_t i = 0; i < a.size(); i++) {
    out[i] = static_cast<int16_t>((a[i] + b[i % b.size()]) / 2);
  }
  return out;
}

// Packs four characters into a command code, the first in the lowest byte: "PAN " gives
// 0x204E4150. The step through uint8_t keeps a negative char from spreading its sign over the
// higher bytes. Four characters are read without a length check.
uint32_t CodeOf(const char* code) {
  return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

// Builds the configurations. The setups capture the sample vectors by value, since they are called
// after this function has returned and its locals are gone.
std::vector<PathCase> Cases() {
  const std::vector<int16_t> saw = TestSamples::Saw(3000, 91);
  const std::vector<int16_t> square = TestSamples::Square(3000, 40, 20000);
  const std::vector<int16_t> noise = TestSamples::NoiseBurst(3000, 7);
  const std::vector<int16_t> stereo = TestSamples::Stereo(saw, noise);
  const std::vector<int16_t> eightBit = TestSamples::EightBit(Mix(saw, noise));
  // The extremes of 16 bits side by side: the largest steps linear interpolation can meet.
  std::vector<int16_t> extremes(3000);
  // Runs of three equal frames: 0 to 2 are -32768, 3 to 5 are 32767. The step from frame 2 to
  // frame 3 is therefore 65535, which is itself too large for a signed 16-bit value, while
  // neighbours inside a run have no step at all.
  for (size_t i = 0; i < extremes.size(); i++) {
    extremes[i] = (i / 3) % 2 == 0 ? int16_t(-32768) : int16_t(32767);
  }
  // Shared by several cases. All of it is given before the second note at tick 20, so that note
  // arrives on a voice whose slides have been set up. Order matters: FLTR at tick 14 stops the
  // cutoff and resonance slides begun at tick 2. With a table ratio of 2 the odd ticks are no
  // table ticks, so the same list also covers commands given between table ticks.
  const std::vector<TimedCommand> slides = {
      {1, "VOLM", 0x0420},  {1, "PAN ", 0x0810},  {2, "FCUT", 0x0210},  {2, "FRES", 0x0380},
      {3, "PTCH", 0x0807},  {4, "ARPG", 0x3700},  {6, "LEGA", 0x04F9},  {7, "PFIN", 0x0240},
      {8, "FBMX", 0x0260},  {8, "FBTN", 0x0150},  {9, "RTRG", 0x0203},  {12, "PLOF", 0x4003},
      {13, "LPOF", 0x0010}, {14, "FLTR", 0x6060}, {15, "CRSH", 0x3006}, {16, "RTRG", 0x0000},
  };
  return {
      {"mono linear loop, shared pan",
       [=](VoiceRig& r) {
         r.SetSample(saw, 1);
         r.note.loopMode = kLoopLoop;
         r.note.loopStart = 1000;
       },
       67,
       {}},
      {"mono nearest ping pong, off-centre pan",
       [=](VoiceRig& r) {
         r.SetSample(square, 1);
         r.note.loopMode = kLoopPingPong;
         r.note.loopStart = 500;
         r.note.loopEnd = 2200;
         r.note.pan = 0x20;
         r.render.interpolation = kInterpolationNone;
       },
       63,
       {}},
      {"mono linear full scale, loudest volume, drive and crush, off-centre pan",
       [=](VoiceRig& r) {
         r.SetSample(extremes, 1);
         r.note.loopMode = kLoopLoop;
         r.note.loopStart = 7;
         r.note.volume = 0xFF;
         r.note.crush = 3;
         r.note.crushDrive = 0x90;
         r.note.pan = 0x50;
       },
       61,
       {}},
      {"mono linear crushed to one bit, reversed, attenuated",
       [=](VoiceRig& r) {
         r.SetSample(saw, 1);
         // The start lies above the end at 10, so the voice has to run down through the sample.
         r.note.start = 2990;
         r.note.loopEnd = 10;
         r.note.crush = 1;
         r.note.crushDrive = 0x20;
         r.note.attenuate = 0x40;
       },
       57,
       {}},
      {"mono linear hard left, then hard right",
       [=](VoiceRig& r) {
         r.SetSample(extremes, 1);
         r.note.loopMode = kLoopLoop;
         // 0xFE is the top of the pan range, where gain B is 0. The PAN command at tick 10 has
         // speed 0, so it jumps to the opposite end instead of sliding there.
         r.note.pan = 0xFE;
       },
       66,
       {{10, "PAN ", 0x0000}}},
      {"stereo linear loop, original filter",

       [=](VoiceRig& r) {
         r.SetSample(stereo, 2);
         r.note.loopMode = kLoopLoop;
         r.note.filterCut = 0x80;
         r.note.filterRes = 0x80;
       },
       60,
       {}},
      {"stereo nearest, scream filter, drive and crush",
       [=](VoiceRig& r) {
         r.SetSample(stereo, 2);
         r.note.loopMode = kLoopPingPong;
         r.note.loopStart = 100;
         r.note.filterCut = 0x30;
         r.note.filterRes = 0xE0;
         r.note.crush = 6;
         r.note.crushDrive = 0x40;
         r.render.filterMode = kFilterScream;
         r.render.filterType = 0x30;
         r.render.interpolation = kInterpolationNone;
       },
       72,
       {}},
      {"mono linear original filter, no blend",
       [=](VoiceRig& r) {
         r.SetSample(saw, 1);
         r.note.loopMode = kLoopLoop;
         r.note.loopStart = 1000;
         r.note.filterCut = 0x80;
         r.note.filterRes = 0x80;
       },
       62,
       {}},
      {"mono linear original filter, quiet, no blend",
       [=](VoiceRig& r) {
         r.SetSample(noise, 1);
         r.note.loopMode = kLoopLoop;
         r.note.volume = 0x20;
         r.note.filterCut = 0x90;
         r.note.filterRes = 0xA0;
       },
       62,
       {}},
      // Full scale through a resonant filter: its histories leave 32 bits and wrap, then the
      // voice turns quiet, then the second note is loud again.
      {"mono linear original filter, resonant and loud, then quiet, then loud",
       [=](VoiceRig& r) {
         r.SetSample(extremes, 1);
         r.note.loopMode = kLoopLoop;
         // Ticks 0 to 2 play at this volume. The command at tick 3 has speed 0 and drops it to 6
         // at once, while the filter histories still hold what the loud part left in them.
         r.note.volume = 0xFF;
         r.note.filterCut = 0x60;
         r.note.filterRes = 0xFC;
       },
       62,
       {{3, "VOLM", 0x0006}}},
      {"mono linear scream filter, blended, drive and crush, off-centre pan",
       [=](VoiceRig& r) {
         r.SetSample(extremes, 1);
         r.note.loopMode = kLoopPingPong;
         r.note.loopStart = 300;
         r.note.filterCut = 0x40;
         r.note.filterRes = 0xF0;
         r.note.crush = 5;
         r.note.crushDrive = 0x70;
         r.note.pan = 0x30;
         r.render.filterMode = kFilterScream;
         // The scream case without blending leaves this setting at the rig's default.
         r.render.filterType = 0x60;
       },
       59,
       {}},
      {"mono linear scream filter, no blend, with slides",
       [=](VoiceRig& r) {
         r.SetSample(noise, 1);
         r.note.loopMode = kLoopLoop;
         r.note.filterCut = 0x60;
         r.note.filterRes = 0xC0;
         r.render.filterMode = kFilterScream;
       },
       64, slides},
      {"mono bassy filter with feedback",
       [=](VoiceRig& r) {
         r.SetSample(noise, 1);
         r.note.loopMode = kLoopLoop;
         r.note.filterCut = 0x50;
         r.note.filterRes = 0x40;
         r.note.feedbackMix = 0x80;
         r.note.feedbackTune = 0x30;
         r.render.filterMode = kFilterBassy;
         r.render.filterType = 0x80;
       },
       55,
       {}},
      {"stereo oscillator with subtractive feedback",
       [=](VoiceRig& r) {
         r.SetSample(stereo, 2);
         r.note.loopMode = kLoopOscillator;
         // The loop from 200 to 291 is 91 frames, one period of the saw in the first channel. The
         // second channel holds noise, which has no such period, so its wrap is not smooth.
         r.note.loopStart = 200;
         r.note.loopEnd = 291;
         r.note.feedbackMix = 0xC0;
         r.note.feedbackTune = 0xC0;
       },
       48,
       {}},
      {"stereo oscillator with filter and subtractive feedback",
       [=](VoiceRig& r) {
         r.SetSample(stereo, 2);
         r.note.loopMode = kLoopOscillator;
         r.note.loopStart = 200;
         r.note.loopEnd = 291;
         r.note.feedbackMix = 0xC0;
         r.note.feedbackTune = 0xC0;
         r.note.filterCut = 0x70;
         r.note.filterRes = 0x90;
         r.render.filterMode = kFilterScream;
       },
       48,
       {}},
      {"looper sync",
       [=](VoiceRig& r) {
         r.SetSample(eightBit, 1);
         r.note.loopMode = kLoopLooperSync;
         r.note.loopStart = 10;
         r.note.loopEnd = 2990;
       },
       60,
       {}},
      {"slicer",
       [=](VoiceRig& r) {
         r.SetSample(saw, 1);
         r.note.loopMode = kLoopSlicer;
         r.note.slices = 3;
       },
       1,
       {}},
      {"downsampled loop, legacy rule",
       [=](VoiceRig& r) {
         r.SetSample(stereo, 2);
         r.note.loopMode = kLoopLoop;
         r.note.downsample = 2;
         r.render.legacyDownsampling = true;
       },
       64,
       {}},
      {"stereo downsampled with filter, feedback, drive and crush",
       [=](VoiceRig& r) {
         r.SetSample(stereo, 2);
         r.note.loopMode = kLoopLoop;
         r.note.start = 37;
         r.note.loopStart = 500;
         r.note.downsample = 3;
         r.note.filterCut = 0x70;
         r.note.filterRes = 0x90;
         r.note.feedbackMix = 0x70;
         r.note.feedbackTune = 0x20;
         r.note.crush = 7;
         r.note.crushDrive = 0xB0;
         r.render.filterType = 0x40;
       },
       61, slides},
      {"mono downsampled backwards from start, below it",
       [=](VoiceRig& r) {
         r.SetSample(square, 1);
         r.note.start = 2995;
         r.note.loopEnd = 3;
         r.note.downsample = 8;
       },
       69,
       {}},
      {"backwards from start to end",
       [=](VoiceRig& r) {
         r.SetSample(noise, 1);
         r.note.start = 2999;
         r.note.loopEnd = 40;
         r.note.fineTune = 0x30;
       },
       58,
       {}},
      {"every slide and offset command",
       [=](VoiceRig& r) {
         r.SetSample(saw, 1);
         r.note.loopMode = kLoopLoop;
         r.note.loopStart = 300;
         // Leaves room for the LPOF command at tick 13: +16 moves the loop to 316 and 2916, still
         // inside the 3000 frames. An end moved to 3000 or beyond would make the command do
         // nothing.
         r.note.loopEnd = 2900;
         r.note.feedbackTune = 0x08;
       },
       60, slides},
      {"stereo slides with table ratio two",
       [=](VoiceRig& r) {
         r.SetSample(stereo, 2);
         r.note.loopMode = kLoopPingPong;
         // Both table ratios come from the test's own loop, which runs this case with 1 and with 2
         // like the others.
         r.note.loopStart = 700;
         r.note.filterCut = 0xA0;
         r.render.filterMode = kFilterScream;
       },
       66, slides},
      {"pitch far up over a short loop",
       [=](VoiceRig& r) {
         r.SetSample(eightBit, 1);
         r.note.loopMode = kLoopLoop;
         // Five frames of loop at note 110. Note 60 advances one sample frame per output frame, so
         // this note advances about 2^(50/12) = 18 and passes the whole loop more than three times
         // within one output frame. A single subtraction of the loop length would not bring the
         // position back inside.
         r.note.loopStart = 2900;
         r.note.loopEnd = 2905;
       },
       110,
       {}},
      {"pitch far up ping pong",
       [=](VoiceRig& r) {
         r.SetSample(square, 1);
         r.note.loopMode = kLoopPingPong;
         // Three frames of loop at note 119, which advances about 30 sample frames per output
         // frame: the direction turns around ten times between two output frames, and IsReversed
         // must still agree.
         r.note.loopStart = 1000;
         r.note.loopEnd = 1003;
       },
       119,
       {}},
      {"pitch far down",
       [=](VoiceRig& r) {
         // Note 0 is five octaves below note 60, so the position moves 1/32 of a frame at a time.
         // The 25356 output frames before the second note cover only about 792 sample frames,
         // nearly all of them interpolated positions.
         r.SetSample(saw, 1);
         r.note.loopMode = kLoopLoop;
       },
       0,
       {}},
  };
}

// Compares what the voice and its channel carry into the next render, so a difference shows at the
// tick that made it and not when it becomes audible. Positions must be equal exactly, without a
// tolerance, because a tiny drift would grow over later buffers. These are EXPECT checks, so all
// differences of a tick are reported; the caller decides when to stop.
void ExpectSameState(const VoiceRig& fast, const VoiceRig& plain, const std::string& where) {
  EXPECT_EQ(fast.voice->GetPosition(), plain.voice->GetPosition()) << where;
  EXPECT_EQ(fast.voice->IsReversed(), plain.voice->IsReversed()) << where;
  EXPECT_EQ(fast.voice->IsFinished(), plain.voice->IsFinished()) << where;
  EXPECT_EQ(fast.voice->GetSpeed(), plain.voice->GetSpeed()) << where;
  EXPECT_EQ(fast.voice->GetFeedbackWriteIndex(), plain.voice->GetFeedbackWriteIndex()) << where;
  // Compares the whole feedback buffer, also the parts not written yet. This needs feedback to be
  // an array in the channel; for a pointer, sizeof would cover only the pointer.
  EXPECT_EQ(0, std::memcmp(fast.channel->feedback, plain.channel->feedback,
                           sizeof(fast.channel->feedback)))
      << where;
  // Both histories are compared for mono sounds too, so a loop that touches the second one
  // differently from the plain path is noticed.
  for (int k = 0; k < 2; k++) {
    EXPECT_EQ(fast.channel->filter.history[k].low, plain.channel->filter.history[k].low) << where;
    EXPECT_EQ(fast.channel->filter.history[k].band, plain.channel->filter.history[k].band) << where;
    EXPECT_EQ(fast.channel->filter.history[k].high, plain.channel->filter.history[k].high) << where;
  }
}

} // namespace

// Runs three rigs in lockstep through the same notes, commands and buffer sizes. The plain rig is
// the reference: fast must equal its output directly, and graph must equal it once the gain is
// applied. Each rig has its own voice and channel, so whatever is given to one must be given to
// all three in the same order.
TEST(VoicePaths, SpecialisedLoopsMatchThePlainPath) {
  // Ten sizes, run through four times in 40 ticks. The gains below repeat every five ticks, so
  // each position here meets one fixed gain, for example the single frame always 12345; changing
  // the length of either list changes these pairings.
  const int sizes[] = {918, 919, 1, 101, 202, 4000, 7, 100, 918, 5512};
  for (const PathCase& c : Cases()) {
    for (int ratio = 1; ratio <= 2; ratio++) {
      VoiceRig fast;
      VoiceRig plain;
      VoiceRig graph; // rendered as a mixing node takes it: at a gain, mono where it can
      c.setup(fast);
      c.setup(plain);
      c.setup(graph);
      // Set after setup and before the note starts, so the reference rig is on the plain path from
      // its first frame. It must be the only difference between the rigs.
      plain.render.referencePath = true;
      const bool started = fast.Start(c.note);
      ASSERT_EQ(started, plain.Start(c.note)) << c.name;
      ASSERT_EQ(started, graph.Start(c.note)) << c.name;
      // The three agree that the note does not start, which has been checked by now, so there is
      // nothing to render.
      if (!started) {
        continue;
      }
      for (int tick = 0; tick < 40; tick++) {
        // Commands go in before the tick's second note and before its render. Each rig gets its
        // own channel and render settings, as a command can change the state of the voice it is
        // given to.
        for (const TimedCommand& command : c.commands) {
          if (command.tick == tick) {
            fast.voice->ProcessCommand(*fast.channel, CodeOf(command.code), command.parameter,
                                       fast.render);
            plain.voice->ProcessCommand(*plain.channel, CodeOf(command.code), command.parameter,
                                        plain.render);
            graph.voice->ProcessCommand(*graph.channel, CodeOf(command.code), command.parameter,
                                        graph.render);
          }
        }
        if (tick == 20) {
          // A second note on the same voice, without naming the instrument.
          ASSERT_EQ(fast.Start(c.note + 3, false), plain.Start(c.note + 3, false));
          // This rig needs the note as well, or it would play on at the old pitch and fail against
          // the plain rig from here on.
          graph.Start(c.note + 3, false);
        }
        const int size = sizes[tick % 10];
        // With ratio 1 every tick is a table tick, with ratio 2 only the even ones.
        const bool tableTick = tick % ratio == 0;
        bool fastSounded = false;
        bool plainSounded = false;
        const std::vector<int32_t> a = fast.Render(size, tableTick, &fastSounded);
        const std::vector<int32_t> b = plain.Render(size, tableTick, &plainSounded);
        const std::string where =
            c.name + ", ratio " + std::to_string(ratio) + ", tick " + std::to_string(tick);
        ASSERT_EQ(fastSounded, plainSounded) << where;
        // Stops the test at the first differing buffer, since later ones build on the same state.
        ASSERT_EQ(a, b) << where;
        ExpectSameState(fast, plain, where);
        // A bus volume below unity, unity, an odd gain, silence, and one above unity that the
        // voice leaves to its caller; mono offered on every other tick.
        const int32_t gains[] = {32700, 0x8000, 12345, 0, 40000};
        const int32_t gain = gains[tick % 5];
        bool graphSounded = false;
        // Five gains against an alternating mono offer: over ten ticks each gain is rendered once
        // with mono offered and once without.
        const std::vector<int32_t> g = graph.RenderFor(size, tableTick, gain, tick % 2 == 0,
                                                       &graphSounded);
        std::vector<int32_t> expected = b;
        // The gain belongs on the finished values of the plain render, so the voice has to round
        // as if it had rendered first and multiplied afterwards.
        for (int32_t& value : expected) {
          value = Q15::Mul(value, gain);
        }
        ASSERT_EQ(graphSounded, plainSounded) << where << ", gain " << gain;
        ASSERT_EQ(g, expected) << where << ", gain " << gain;
        // The gain may not reach the voice's state: even at gain 0 the position, filter and
        // feedback must move on exactly as in the plain rig.
        ExpectSameState(graph, plain, where + ", gain " + std::to_string(gain));
        // The state checks do not stop by themselves. This ends the whole test after the first
        // tick with a difference, before the remaining ticks and cases can bury it.
        if (::testing::Test::HasFailure()) {
          return;
        }
      }
    }
  }
}
