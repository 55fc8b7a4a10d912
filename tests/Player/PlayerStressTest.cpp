// Random songs: random cells, chains with transpositions, phrases with every command and
// random parameters, tables, grooves and instrument settings, played in song and live mode.
// Nothing may crash or read outside its arrays (the sanitizer build runs this too), and the
// plain per-frame voices must give the same render.
#include "PlayerRig.h"
#include "TestRandom.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Random = TestRandom;

// The first entry is the empty command. Build draws an index from 0 to 25 for these 26 names, so
// the range there must follow the length of this list.
const char* const kCommands[] = {"----", "ARPG", "CRSH", "DLAY", "FBMX", "FBTN", "FCUT",
                                 "FLTR", "FRES", "GROV", "HOP ", "IRTG", "KILL", "LEGA",
                                 "LPOF", "MDCC", "MDPG", "PAN ", "PFIN", "PLOF", "PTCH",
                                 "RTRG", "STOP", "TABL", "TMPO", "VOLM"};
const char* const kLoopModes[] = {"none",       "loop",        "ping pong",
                                  "oscillator", "looper sync", "slicer"};

// The three files differ in channels, rate and bit depth: 16-bit mono at 44100, 16-bit stereo at
// 22050 and 8-bit mono at 32000, so the voices meet each of these formats.
std::vector<fixtures::SampleFile> Samples() {
  std::vector<fixtures::SampleFile> files(3);
  files[0] = {"a.wav", fixtures::Saw(2000, 70, 15000), 1, 44100, 16};
  files[1] = {"b.wav", fixtures::Stereo(fixtures::Noise(1500, 9), fixtures::Saw(1500, 33)), 2,
              22050, 16};
  files[2] = {"c.wav", fixtures::Square(900, 20, 12000), 1, 32000, 8};
  return files;
}

// Fills the project from the random stream alone, so an equal seed gives an equal song. Adding,
// removing or moving a draw changes what a seed produces here and in the play that follows.
void Build(PlayerRig& rig, Random& random) {
  fixtures::SongWriter song = rig.Song();
  song.ProjectParam("tempo", random.Range(60, 400));
  song.ProjectParam("transpose", random.Range(-48, 48));
  for (int instrument = 0; instrument < 3; instrument++) {
    song.Param(instrument, "loopmode", kLoopModes[random.Range(0, 5)]);
    song.Param(instrument, "loopstart", random.Range(0, 800));
    song.Param(instrument, "slices", random.Range(1, 8));
    song.Param(instrument, "filter cut", random.Range(0, 255));
    song.Param(instrument, "filter res", random.Chance(50) ? 0 : random.Range(0, 255));
    song.Param(instrument, "filter mode", random.Range(0, 2));
    song.Param(instrument, "feedback mix", random.Chance(60) ? 0 : random.Range(0, 255));
    // Half of the instruments get -1 in place of a table; the others get one of tables 0 to 3,
    // which are the ones filled below.
    song.Param(instrument, "table", random.Chance(50) ? -1 : random.Range(0, 3));
    song.Param(instrument, "table automation", random.Range(0, 1));
    song.Param(instrument, "downsample", random.Chance(80) ? 0 : random.Range(1, 8));
  }
  for (int groove = 0; groove < 2; groove++) {
    std::vector<int> steps;
    // Counting down draws the length once. A draw in the loop's condition would be repeated on
    // each pass. Step lengths may be zero.
    for (int i = random.Range(1, 4); i > 0; i--) {
      steps.push_back(random.Range(0, 7));
    }
    song.Groove(groove, steps);
  }
  for (int table = 0; table < 4; table++) {
    for (int row = 0; row < 16; row++) {
      for (int column = 0; column < 3; column++) {
        if (random.Chance(25)) {
          song.TableCommand(table, row, column, kCommands[random.Range(0, 25)],
                            static_cast<uint16_t>(random.Next()));
        }
      }
    }
  }
  for (int row = 0; row < 6; row++) {
    for (int channel = 0; channel < 8; channel++) {
      if (random.Chance(70)) {
        song.Cell(row, channel, random.Range(0, 7));
      }
    }
  }
  // Phrases 0 to 9 are the ones filled below. The transposition covers the whole byte, whose upper
  // half transposes down, so notes can leave the playable range.
  for (int chain = 0; chain < 8; chain++) {
    for (int row = 0; row < 16; row++) {
      if (random.Chance(40)) {
        song.ChainRow(chain, row, random.Range(0, 9), random.Range(0, 255));
      }
    }
  }
  for (int phrase = 0; phrase < 10; phrase++) {
    for (int step = 0; step < 16; step++) {
      const int note = random.Chance(60) ? random.Range(0, 127) : EMPTY_VALUE;
      // A drawn 4 becomes instrument 0x85 in the next line, and 3 is an instrument that got no
      // settings above. EMPTY_VALUE passes through unchanged.
      const int instrument = random.Chance(60) ? random.Range(0, 4) : EMPTY_VALUE;
      song.Step(phrase, step, note, instrument == 4 ? 0x85 : instrument);
      for (int column = 0; column < 2; column++) {
        if (random.Chance(30)) {
          song.Command(phrase, step, column, kCommands[random.Range(0, 25)],
                       static_cast<uint16_t>(random.Next()));
        }
      }
    }
  }
}

// Plays one seed's song and sums up its render as text. The plain flag makes no draws, so both
// paths get the same song and the same button presses.
std::string Play(uint32_t seed, bool plain) {
  PlayerRig rig(Samples());
  // Set after the rig has reset the engine and before the first tick. The rig's destructor sets it
  // back to false.
  SampleEngine::Install().SetReferencePath(plain);
  Random random(seed);
  Build(rig, random);
  if (random.Chance(30)) {
    rig.player->SetSequencerMode(Player::SM_LIVE);
    rig.OnSongStartButton(0, 7, false, false);
  } else {
    rig.cursor.songCursorRow = random.Range(0, 5);
    rig.Start(random.Range(0, 2), false);
  }
  // About five presses fall into the 160 ticks. The first and last channel are drawn
  // independently, so the first may be the higher, and in the song sequencer a press without
  // immediate stops a running player.
  for (int tick = 0; tick < 160; tick++) {
    if (random.Chance(3)) {
      rig.cursor.songCursorRow = random.Range(0, 5);
      rig.OnSongStartButton(random.Range(0, 7), random.Range(0, 7), random.Chance(30),
                            random.Chance(30));
    }
    rig.Tick();
  }
  bool sounded = false;
  for (int16_t sample : rig.capture.samples) {
    sounded = sounded || sample != 0;
  }
  return std::string(sounded ? "sound " : "silence ") + std::to_string(rig.capture.hash) + " " +
         std::to_string(rig.capture.samples.size());
}

} // namespace

TEST(PlayerStress, RandomSongsPlayWithoutFaultsAndBothVoicePathsAgree) {
  // A fixed seed makes the twelve rounds the same in each run. A mismatch prints the round's own
  // seed, which can be given to Play to repeat it.
  Random seeds(0xC0FFEE);
  int sounding = 0;
  for (int round = 0; round < 12; round++) {
    const uint32_t seed = seeds.Next();
    const std::string fast = Play(seed, false);
    const std::string plain = Play(seed, true);
    EXPECT_EQ(fast, plain) << "seed " << seed;
    sounding += fast.compare(0, 5, "sound") == 0 ? 1 : 0;
  }
  // The songs are random, but most of them must actually play something.
  EXPECT_GE(sounding, 8);
}
