// Random voices: parameters anywhere a hand-made save file can put them, random commands
// between buffers and random buffer sizes. The specialised loops must give the plain path's
// bits and state, and nothing may read outside the sample or overflow (the sanitizer build
// runs this too).
#include "Foundation/FourCC.h"
#include "TestSamples.h"
#include "TestRandom.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Random = TestRandom;

// Each code must be exactly four characters, padded with a space as in "PAN ", because CodeOf
// reads four bytes without looking at the length. The test draws its index from 0 to 17, so that
// range has to change with the list.
const char* const kCommands[] = {"ARPG", "CRSH", "FBMX", "FBTN", "FCUT", "FLTR",
                                 "FRES", "LEGA", "LPOF", "PAN ", "PFIN", "PLOF",
                                 "PTCH", "RTRG", "VOLM", "KILL", "HOP ", "MDCC"};

// Packs the first character into the lowest byte, so "ARPG" becomes 0x47505241. The cast to
// uint8_t keeps a negative char from spilling ones into the bytes above it.
uint32_t CodeOf(const char* code) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; i--) {
    value = value << 8 | static_cast<uint8_t>(code[i]);
  }
  return value;
}

// Draws the settings in a fixed order, so two generators with the same seed give two rigs the same
// voice. The sample is set first because the frame positions are drawn from its size, and because
// SetSample writes note.loopEnd, which must then be overwritten by the drawn one.
void Configure(VoiceRig& rig, Random& random, const std::vector<int16_t>& mono,
               const std::vector<int16_t>& stereo) {
  const bool isStereo = random.Chance(40);
  rig.SetSample(isStereo ? stereo : mono, isStereo ? 2 : 1, random.Range(8000, 96000));
  const int size = rig.source.size;
  VoiceNoteSettings& note = rig.note;
  note.loopMode = random.Range(0, 6); // 6 is outside the choices
  note.start = random.Chance(80) ? random.Range(0, size - 1) : random.Range(-50, size + 50);
  note.loopStart = random.Chance(80) ? random.Range(0, size - 1) : random.Range(-50, size + 50);
  note.loopEnd = random.Chance(80) ? random.Range(0, size) : random.Range(-50, 2 * size);
  note.slices = random.Range(0, 12);
  note.volume = random.Chance(90) ? random.Range(0, 255) : random.Range(256, 2000);
  note.attenuate = random.Chance(90) ? random.Range(1, 255) : random.Range(0, 600);
  note.pan = random.Range(0, 255);
  note.rootNote = random.Range(0, 127);
  note.fineTune = random.Range(0, 255);
  note.filterCut = random.Range(0, 255);
  note.filterRes = random.Chance(50) ? 0 : random.Range(0, 255);
  note.crush = random.Range(0, 40);
  note.crushDrive = random.Range(0, 255);
  note.downsample = random.Chance(70) ? 0 : random.Range(0, 40);
  note.feedbackMix = random.Chance(50) ? 0 : random.Range(0, 255);
  note.feedbackTune = random.Range(0, 255);
  rig.render.interpolation = random.Range(0, 1);
  rig.render.filterType = random.Range(0, 255);
  rig.render.filterMode = random.Range(0, 2);
  rig.render.legacyDownsampling = random.Chance(20);
  // The quarter is exact in float and keeps a table tick from being a whole number of frames.
  rig.render.framesPerTableTick = static_cast<float>(random.Range(275, 4000)) + 0.25f;
}

} // namespace

TEST(VoiceStress, RandomVoicesMatchThePlainPathAndStayInsideTheirSample) {
  const std::vector<int16_t> mono = TestSamples::NoiseBurst(1500, 11);
  const std::vector<int16_t> stereo =
      TestSamples::Stereo(TestSamples::Saw(1500, 43), TestSamples::Square(1500, 31, 30000));
  Random random(0x5EED);
  for (int round = 0; round < 150; round++) {
    const uint32_t seed = random.Next();
    VoiceRig fast;
    VoiceRig plain;
    Random a(seed);
    Random b(seed);
    Configure(fast, a, mono, stereo);
    Configure(plain, b, mono, stereo);
    // Set after Configure and on this rig alone; in everything else the two voices start out
    // equal.
    plain.render.referencePath = true;
    // Events have one generator of their own, and each is drawn once and handed to both rigs. A
    // separate draw for each rig would send the two voices apart.
    Random events(seed ^ 0xABCDu);
    const int note = events.Range(0, 127);
    const bool started = fast.Start(note);
    // Both must agree on refusing a note too. A refused voice is not skipped: it still gets the
    // commands, restarts and buffers of the round.
    ASSERT_EQ(started, plain.Start(note));
    for (int buffer = 0; buffer < 12; buffer++) {
      if (events.Chance(60)) {
        const uint32_t command = CodeOf(kCommands[events.Range(0, 17)]);
        const uint16_t parameter = static_cast<uint16_t>(events.Next());
        fast.voice->ProcessCommand(*fast.channel, command, parameter, fast.render);
        plain.voice->ProcessCommand(*plain.channel, command, parameter, plain.render);
      }
      if (events.Chance(10)) {
        const int next = events.Range(0, 127);
        const bool newInstrument = events.Chance(50);
        ASSERT_EQ(fast.Start(next, newInstrument), plain.Start(next, newInstrument));
      }
      const int size = events.Range(1, 2500);
      const bool tableTick = events.Chance(70);
      bool fastSounded = false;
      bool plainSounded = false;
      const std::vector<int32_t> x = fast.Render(size, tableTick, &fastSounded);
      const std::vector<int32_t> y = plain.Render(size, tableTick, &plainSounded);
      const std::string where =
          "round " + std::to_string(round) + " buffer " + std::to_string(buffer);
      ASSERT_EQ(fastSounded, plainSounded) << where;
      ASSERT_EQ(x, y) << where;
      ASSERT_EQ(fast.voice->GetPosition(), plain.voice->GetPosition()) << where;
      // A difference in the filter's history may reach the output only in a later buffer, so the
      // state is compared even when the sound agrees.
      ASSERT_EQ(0,
                std::memcmp(&fast.channel->filter, &plain.channel->filter, sizeof(ChannelFilter)))
          << where;
    }
  }
}
