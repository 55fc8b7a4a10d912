// Short PCM goldens of the sample voice: for each configuration, the 32-bit values of a few
// buffers rendered straight from the voice, so a change of the arithmetic shows the frame that
// moved.
#include "Foundation/FourCC.h"
#include "Golden.h"
#include "TestSamples.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One row of the golden. setup fills a fresh rig before the note starts, and the command goes to
// the voice between the first and the second buffer. The name becomes a heading in the golden
// text, so renaming a row changes the golden just as a change of sound does.
struct VoiceGolden {
  const char* name;
  std::function<void(VoiceRig&)> setup;
  int note;
  uint32_t command; // given before the second buffer; 0 for none
  uint16_t parameter;
};

// Builds the rows in the order in which they appear in the golden text, so a moved or inserted row
// shifts what follows it. The lambdas capture by value because the sample vectors are gone once
// this function returns, while the setups run later.
std::vector<VoiceGolden> Configurations() {
  const std::vector<int16_t> saw = TestSamples::Saw(600, 37);
  const std::vector<int16_t> noise = TestSamples::NoiseBurst(600, 3);
  const std::vector<int16_t> stereo = TestSamples::Stereo(saw, noise);
  const std::vector<int16_t> eightBit = TestSamples::EightBit(noise);
  return {
      {"mono_linear_loop",
       [=](VoiceRig& r) {
         r.SetSample(saw, 1);
         r.note.loopMode = kLoopLoop;
         // The 60 frame loop is no multiple of the saw's period of 37: it starts at phase 200 % 37
         // = 15 and ends at 260 % 37 = 1, so a wrap meets a step in the waveform.
         r.note.loopStart = 200;
         r.note.loopEnd = 260;
       },
       62, 0, 0},
      {"mono_nearest_pingpong",
       [=](VoiceRig& r) {
         r.SetSample(eightBit, 1);
         r.note.loopMode = kLoopPingPong;
         r.note.loopStart = 100;
         r.note.loopEnd = 150;
         r.render.interpolation = kInterpolationNone;
       },
       67, 0, 0},
      {"stereo_linear_pan",
       [=](VoiceRig& r) {
         r.SetSample(stereo, 2);
         r.note.pan = 0x30;
         r.note.loopMode = kLoopLoop;
       },
       58, FourCC("PAN "), 0x01C0},
      {"filter_original",
       [=](VoiceRig& r) {
         r.SetSample(saw, 1);
         r.note.loopMode = kLoopLoop;
         r.note.filterCut = 0x50;
         r.note.filterRes = 0xB0;
         r.render.filterType = 0x20;
       },
       60, FourCC("FCUT"), 0x01F0},
      {"filter_bassy",
       [=](VoiceRig& r) {
         r.SetSample(noise, 1);
         r.note.loopMode = kLoopLoop;
         r.note.filterCut = 0x40;
         r.note.filterRes = 0x60;
         r.render.filterMode = kFilterBassy;
       },
       60, 0, 0},
      {"filter_scream_stereo",
       [=](VoiceRig& r) {
         r.SetSample(stereo, 2);
         r.note.loopMode = kLoopLoop;
         r.note.filterCut = 0x90;
         r.note.filterRes = 0xF8;
         r.render.filterMode = kFilterScream;
         r.render.filterType = 0x60;
       },
       64, FourCC("FRES"), 0x0140},
      {"crush_drive_downsample",
       [=](VoiceRig& r) {
         r.SetSample(saw, 1);
         r.note.loopMode = kLoopLoop;
         // The command 0x4003 later replaces both parts: the drive goes from 0xC0 to 0x40 and the
         // bits from 5 to 3.
         r.note.crush = 5;
         r.note.crushDrive = 0xC0;
         r.note.downsample = 2;
       },
       55, FourCC("CRSH"), 0x4003},
      {"feedback_oscillator",
       [=](VoiceRig& r) {
         r.SetSample(saw, 1);
         r.note.loopMode = kLoopOscillator;
         r.note.loopStart = 0;
         // Exactly one period of the saw.
         r.note.loopEnd = 37;
         r.note.feedbackMix = 0xC0;
         r.note.feedbackTune = 0xC8;
       },
       60, FourCC("FBTN"), 0x0110},
      {"feedback_add_slides",
       [=](VoiceRig& r) {
         r.SetSample(noise, 1);
         r.note.loopMode = kLoopLoop;
         r.note.feedbackMix = 0x70;
         r.note.feedbackTune = 0x05;
       },
       60, FourCC("FBMX"), 0x02FF},
      {"pitch_slide_backwards",
       [=](VoiceRig& r) {
         r.SetSample(saw, 1);
         // The last of the 600 frames, with the end at 10 below it. The low byte of the pitch
         // command is signed, so 0x01F0 slides by -16 semitones at speed 1.
         r.note.start = 599;
         r.note.loopEnd = 10;
         r.note.fineTune = 0x10;
       },
       71, FourCC("PTCH"), 0x01F0},
      {"volume_slide_slicer",
       [=](VoiceRig& r) {
         r.SetSample(eightBit, 1);
         r.note.loopMode = kLoopSlicer;
         r.note.slices = 3;
       },
       1, FourCC("VOLM"), 0x0110},
  };
}

} // namespace

TEST(VoiceGolden, ShortRendersMatchTheirGoldenValues) {
  std::string text;
  for (const VoiceGolden& config : Configurations()) {
    VoiceRig rig;
    config.setup(rig);
    ASSERT_TRUE(rig.Start(config.note)) << config.name;
    text += std::string("## ") + config.name + "\n";
    const int sizes[] = {101, 50, 29};
    for (int buffer = 0; buffer < 3; buffer++) {
      if (buffer == 1 && config.command != 0) {
        rig.voice->ProcessCommand(*rig.channel, config.command, config.parameter, rig.render);
      }
      // Only the middle buffer, the one right after the command, is not a table tick.
      const std::vector<int32_t> out = rig.Render(sizes[buffer], buffer != 1);
      // The output holds interleaved pairs; each line of the golden is one frame.
      for (size_t i = 0; i < out.size(); i += 2) {
        text += std::to_string(out[i]) + " " + std::to_string(out[i + 1]) + "\n";
      }
    }
  }
  golden::Check("player/voice.pcm", text);
}
