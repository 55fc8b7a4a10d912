// Whole songs against golden files: ten small projects built in code over generated samples,
// each rendered tick by tick through the player and the mixing graph. The golden file holds a
// line per tick and sounding channel (tick, channel, song row, chain row, phrase step, note,
// instrument, play position, speed, volume, cutoff, resonance, pan) and, first, the length,
// clip count and hash of the rendered 16-bit stream.
#include "Golden.h"
#include "Model/Project/SyncMaster.h"
#include "PlayerRig.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Instruments 0-6 get these samples (the pool sorts them by name).
enum { kSaw = 0, kSquare8 = 1, kNoise = 2, kStereo = 3, kCycle = 4, kLoud = 5, kSine = 6 };

// The prefixes a_ to g_ make the order by name equal to the order here and in the enum above. A
// new or renamed file that sorts elsewhere would move the instrument numbers, and every song using
// them would play another sample.
std::vector<fixtures::SampleFile> GoldenSamples() {
  std::vector<fixtures::SampleFile> files(7);
  files[0] = {"a_saw.wav", fixtures::Saw(4000, 90, 12000), 1, 44100, 16};
  files[1] = {"b_square8.wav", fixtures::Square(3000, 50, 10000), 1, 22050, 8};
  files[2] = {"c_noise.wav", fixtures::Noise(3000, 5), 1, 44100, 16};
  files[3] = {"d_stereo.wav",
              fixtures::Stereo(fixtures::Saw(3000, 77, 9000), fixtures::Square(3000, 41, 7000)), 2,
              32000, 16};
  files[4] = {"e_cycle.wav", fixtures::Saw(64, 64, 14000), 1, 44100, 16};
  files[5] = {"f_loud.wav", fixtures::Square(6000, 100, 32000), 1, 44100, 16};
  files[6] = {"g_sine.wav", fixtures::Sine(8000, 120.3, 20000), 1, 44100, 16};
  return files;
}

// The name serves as the golden file's name, the label in the trace header and, with hyphens
// replaced, the test's name, so it must be unique. Changing the tick count changes the trace, and
// the golden file with it.
struct GoldenSong {
  const char* name;
  std::function<void(PlayerRig&)> build; // writes the song and starts playback
  int ticks;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoldenSong. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const GoldenSong& song, std::ostream* out) {
  *out << song.name;
}

// One chain of one phrase per channel at song row 0: chain and phrase number = channel.
void Lane(fixtures::SongWriter& song, int channel) {
  song.Cell(0, channel, channel).ChainRow(channel, 0, channel);
}

// The index in the list is the step, and a negative entry leaves its step unwritten: {60, -1, 67}
// puts notes on steps 0 and 2. Zero is a real note, which the slicer lane of the first song relies
// on.
void Notes(fixtures::SongWriter& song, int phrase, int instrument, const std::vector<int>& notes) {
  for (size_t step = 0; step < notes.size(); step++) {
    if (notes[step] >= 0) {
      song.Step(phrase, static_cast<int>(step), notes[step], instrument);
    }
  }
}

// Render only runs ticks, so each builder has to start playback itself. Those that use this call
// it last, once the notes, parameters and commands are all in place.
void StartSong(PlayerRig& rig) {
  rig.Start(Player::PM_SONG, false);
}

// Only the lambdas are stored here. Each one runs inside Render on a fresh rig, three times over
// the two tests of this suite, so it must build exactly the same song on every run and keep no
// state.
std::vector<GoldenSong> Songs() {
  return {
      {"loops",
       [](PlayerRig& rig) {
         fixtures::SongWriter song = rig.Song();
         song.ProjectParam("tempo", 180);
         song.Groove(0, {3});
         for (int channel = 0; channel < 6; channel++) {
           Lane(song, channel);
         }
         song.Param(kSaw, "loopmode", "none");
         Notes(song, 0, kSaw, {60, -1, 67, -1, 72, 48, -1, -1, 55});
         song.Param(kSquare8, "loopmode", "loop").Param(kSquare8, "loopstart", 1000);
         song.Param(kSquare8, "interpol", "none");
         Notes(song, 1, kSquare8, {60, -1, -1, -1, 63, -1, -1, -1, 70});
         song.Param(kStereo, "loopmode", "ping pong").Param(kStereo, "loopstart", 500);
         // Start 500 and end 900 leave a span of 400 inside a sample made 3000 long, so the
         // turning points differ from the sample's own ends.
         song.Param(kStereo, "end", 900).Param(kStereo, "fine tune", 0xA0);
         Notes(song, 2, kStereo, {48, -1, -1, -1, -1, -1, 84});
         song.Param(kCycle, "loopmode", "oscillator");
         Notes(song, 3, kCycle, {36, 48, 60, 72, 40, 52});
         song.Param(kSine, "loopmode", "looper sync").Param(kSine, "loopstart", 400);
         Notes(song, 4, kSine, {60, -1, -1, 62});
         song.Param(kNoise, "loopmode", "slicer").Param(kNoise, "slices", 4);
         // With four slices the indexes run from 0 to 3, so notes 4 and 7 also record in the
         // golden file what a note beyond the last slice does.
         Notes(song, 5, kNoise, {0, 1, 2, 3, 4, 2, 7, 1});
         StartSong(rig);
       },
       96},
      {"filters",
       [](PlayerRig& rig) {
         fixtures::SongWriter song = rig.Song();
         song.ProjectParam("tempo", 200);
         for (int channel = 0; channel < 4; channel++) {
           Lane(song, channel);
         }
         song.Param(kSaw, "loopmode", "loop").Param(kSaw, "filter cut", 0x60);
         song.Param(kSaw, "filter res", 0xC0).Param(kSaw, "filter type", 0x40);
         Notes(song, 0, kSaw, {48, -1, 55, -1, 60});
         song.Param(kNoise, "loopmode", "loop").Param(kNoise, "filter cut", 0x30);
         song.Param(kNoise, "filter res", 0x80).Param(kNoise, "filter mode", "bassy");
         Notes(song, 1, kNoise, {60, -1, -1, 72});
         song.Param(kSine, "loopmode", "loop").Param(kSine, "filter cut", 0x80);
         song.Param(kSine, "filter res", 0xF0).Param(kSine, "filter mode", "scream");
         song.Param(kSine, "filter type", 0x10);
         Notes(song, 2, kSine, {55, -1, 58});
         // This lane sets no filter parameter. It covers crush, drive, downsampling and
         // attenuation instead, on the two-channel sample.
         song.Param(kStereo, "loopmode", "loop").Param(kStereo, "crush", 6);
         song.Param(kStereo, "crushdrive", 0x80).Param(kStereo, "downsample", 2);
         song.Param(kStereo, "attenuate", 0xA0);
         Notes(song, 3, kStereo, {60, -1, 64});
         StartSong(rig);
       },
       80},
      {"feedback-pan",
       [](PlayerRig& rig) {
         fixtures::SongWriter song = rig.Song();
         song.ProjectParam("tempo", 160);
         for (int channel = 0; channel < 3; channel++) {
           Lane(song, channel);
         }
         song.Param(kSaw, "loopmode", "loop").Param(kSaw, "feedback tune", 0x20);
         song.Param(kSaw, "feedback mix", 0x80).Param(kSaw, "pan", 0);
         Notes(song, 0, kSaw, {60, -1, -1, -1, 67});
         // The arguments are phrase, step, command column, code and value. Both commands belong to
         // step 2, which is why they use columns 0 and 1.
         song.Command(0, 2, 0, "FBMX", 0x04F0).Command(0, 2, 1, "PAN ", 0x02FE);
         song.Param(kCycle, "loopmode", "oscillator").Param(kCycle, "feedback tune", 0xC0);
         song.Param(kCycle, "feedback mix", 0xA0).Param(kCycle, "pan", 0xFE);
         Notes(song, 1, kCycle, {48, -1, -1, 50});
         song.Command(1, 1, 0, "FBTN", 0x0310);
         song.Param(kNoise, "loopmode", "ping pong").Param(kNoise, "pan", 0x40);
         Notes(song, 2, kNoise, {60});
         song.Command(2, 3, 0, "PAN ", 0x00FF);
         StartSong(rig);
       },
       72},
      {"slides",
       [](PlayerRig& rig) {
         fixtures::SongWriter song = rig.Song();
         song.ProjectParam("tempo", 200);
         for (int channel = 0; channel < 4; channel++) {
           Lane(song, channel);
         }
         song.Param(kSaw, "loopmode", "loop");
         Notes(song, 0, kSaw, {60, -1, -1, 48, -1, -1, 60});
         // Both LEGA commands stand on steps that also hold a note, 48 at step 3 and 60 at step 6.
         // Moving a note in the list above means moving its command too.
         song.Command(0, 0, 0, "VOLM", 0x0420).Command(0, 3, 0, "LEGA", 0x0200);
         song.Command(0, 6, 0, "LEGA", 0x03F9);
         song.Param(kSine, "loopmode", "loop");
         Notes(song, 1, kSine, {55, -1, -1, -1, -1, 57});
         song.Command(1, 0, 0, "PTCH", 0x0307).Command(1, 5, 0, "PFIN", 0x0240);
         song.Param(kNoise, "loopmode", "loop").Param(kNoise, "filter cut", 0xF0);
         Notes(song, 2, kNoise, {60});
         song.Command(2, 0, 0, "FCUT", 0x0230).Command(2, 0, 1, "FRES", 0x0190);
         song.Command(2, 4, 0, "VOLM", 0x0000);
         song.Param(kStereo, "loopmode", "loop");
         Notes(song, 3, kStereo, {60, -1, 60});
         song.Command(3, 2, 0, "PFIN", 0x01C0);
         StartSong(rig);
       },
       64},
      {"arp-offsets",
       [](PlayerRig& rig) {
         fixtures::SongWriter song = rig.Song();
         song.ProjectParam("tempo", 200);
         for (int channel = 0; channel < 4; channel++) {
           Lane(song, channel);
         }
         song.Param(kSaw, "loopmode", "loop");
         Notes(song, 0, kSaw, {60, -1, -1, -1, 62});
         // The same digits 4 and 7 appear in two places of the value, first leading and then after
         // a zero digit, each on a step with a note.
         song.Command(0, 0, 0, "ARPG", 0x4700).Command(0, 4, 0, "ARPG", 0x0470);
         song.Param(kSine, "loopmode", "loop").Param(kSine, "loopstart", 2000);
         Notes(song, 1, kSine, {60});
         song.Command(1, 1, 0, "PLOF", 0x8000).Command(1, 3, 0, "PLOF", 0x00F0);
         // The loop starts at 2000 in a sample made 8000 long, which leaves room to shift it
         // either way. 0x0200 is 512; 0xFF00 is 65280, or -256 when taken as a signed 16-bit
         // number.
         song.Command(1, 4, 0, "LPOF", 0x0200).Command(1, 6, 0, "LPOF", 0xFF00);
         song.Param(kNoise, "loopmode", "loop");
         Notes(song, 2, kNoise, {60});
         song.Command(2, 1, 0, "RTRG", 0x0102).Command(2, 5, 0, "RTRG", 0x0000);
         song.Param(kStereo, "loopmode", "loop");
         Notes(song, 3, kStereo, {60, -1, 61});
         song.Command(3, 1, 0, "CRSH", 0x6004).Command(3, 2, 1, "FLTR", 0x4080);
         StartSong(rig);
       },
       56},
      {"tables",
       [](PlayerRig& rig) {
         fixtures::SongWriter song = rig.Song();
         song.ProjectParam("tempo", 150);
         for (int channel = 0; channel < 3; channel++) {
           Lane(song, channel);
         }
         song.Param(kSaw, "loopmode", "loop").Param(kSaw, "table", 1);
         song.TableCommand(1, 0, 0, "VOLM", 0x0060).TableCommand(1, 1, 0, "PAN ", 0x0030);
         song.TableCommand(1, 2, 1, "IRTG", 0x0007).TableCommand(1, 3, 1, "IRTG", 0x00F4);
         song.TableCommand(1, 4, 0, "HOP ", 0x0201).TableCommand(1, 5, 2, "KILL", 0x0002);
         song.TableCommand(1, 6, 2, "GROV", 0x0002);
         // The GROV in row 6 of table 1 carries the value 2, so this groove's number and that
         // value belong together.
         song.Groove(2, {2, 1});
         Notes(song, 0, kSaw, {60, -1, -1, -1, -1, -1, -1, -1, 64});
         song.Param(kSine, "loopmode", "loop").Param(kSine, "table", 2);
         song.Param(kSine, "table automation", 1);
         song.TableCommand(2, 0, 0, "PTCH", 0x0003).TableCommand(2, 1, 0, "PTCH", 0x0005);
         song.TableCommand(2, 2, 0, "HOP ", 0x0000);
         Notes(song, 1, kSine, {48, 50, 52, 53, 55, 57});
         song.Param(kSquare8, "loopmode", "loop");
         Notes(song, 2, kSquare8, {60, -1, -1, 60});
         // No instrument names table 3. It comes into play through the TABL command with value 3
         // on the first step of phrase 2.
         song.TableCommand(3, 0, 0, "ARPG", 0x0C00).TableCommand(3, 1, 1, "VOLM", 0x0130);
         song.Command(2, 0, 0, "TABL", 0x0003).Command(2, 3, 0, "KILL", 0x0004);
         StartSong(rig);
       },
       64},
      {"sequencer",
       [](PlayerRig& rig) {
         fixtures::SongWriter song = rig.Song();
         song.ProjectParam("tempo", 220).ProjectParam("transpose", 3);
         song.Groove(0, {2});
         // Channel 0: rows 0-1 then a gap: loops rows 0-1. Row 1's chain transposes down.
         song.Cell(0, 0, 0).ChainRow(0, 0, 0).ChainRow(0, 1, 1);
         // 0xF4 is -12 as a signed byte, one octave down: a note 72 in phrase 2 becomes 60 through
         // this chain row.
         song.Cell(1, 0, 1).ChainRow(1, 0, 2, 0xF4);
         Notes(song, 0, kSaw, {60, 62, -1, 64, 65, -1, -1, 67});
         song.Command(0, 2, 0, "HOP ", 0x0004);
         Notes(song, 1, kSaw, {48, -1, 50});
         // One DLAY stands on an empty step and the other on the step of note 50, so the trace
         // covers both situations.
         song.Command(1, 1, 1, "DLAY", 0x0001).Command(1, 2, 0, "DLAY", 0x0003);
         // 0x7E is 126 and not negative, so Notes writes it to step 2 like any other entry.
         Notes(song, 2, kSaw, {72, -1, 0x7E, 74});
         // Channel 1: empty at the start row, so silent all song although row 1 holds a chain.
         song.Cell(1, 1, 3).ChainRow(3, 0, 3);
         Notes(song, 3, kSquare8, {60, -1, 62});
         // Nothing from phrase 3 may show up in the trace. Its notes and this command would reveal
         // a channel that started although its cell in the start row is empty.
         song.Command(3, 0, 0, "KILL", 0x0001);
         // Channel 2: a chain whose second row is empty ends after one phrase.
         song.Cell(0, 2, 4).ChainRow(4, 0, 4, 0x02);
         Notes(song, 4, kSine, {60, -1, -1, -1, 60});
         StartSong(rig);
       },
       112},
      {"grooves-tempo",
       [](PlayerRig& rig) {
         fixtures::SongWriter song = rig.Song();
         song.ProjectParam("tempo", 96);
         // SyncMaster is a singleton outside the rig, so this setting outlives the song. Render
         // puts the ratio back to 1 after its ticks.
         SyncMaster::GetInstance()->SetTableRatio(2);
         song.Groove(1, {4, 2});
         song.Groove(2, {1, 3, 2});
         for (int channel = 0; channel < 3; channel++) {
           Lane(song, channel);
         }
         song.Param(kSaw, "loopmode", "loop");
         Notes(song, 0, kSaw, {60, 62, 64, 65, 67, 69});
         // 0xC8 is 200, about twice the project's tempo of 96, while the second TMPO at step 5
         // asks for 16, far below both.
         song.Command(0, 0, 0, "GROV", 0x0001).Command(0, 3, 0, "TMPO", 0x00C8);
         song.Command(0, 5, 1, "TMPO", 0x0010);
         song.Param(kSine, "loopmode", "loop");
         Notes(song, 1, kSine, {48, 50, 52, 53, 55, 57, 59});
         song.Command(1, 4, 0, "GROV", 0x0102).Command(1, 1, 0, "VOLM", 0x0240);
         song.Param(kSquare8, "loopmode", "loop");
         Notes(song, 2, kSquare8, {60, -1, 60, -1, 60});
         song.Command(2, 0, 0, "ARPG", 0x3500);
         StartSong(rig);
       },
       72},
      {"mix-clip",
       [](PlayerRig& rig) {
         fixtures::SongWriter song = rig.Song();
         // Four channels of a square made at 32000, close to the 16-bit limit of 32767, play at
         // volume 0xFF under a master above 100 percent. This is the song that drives the clipped
         // tick count in the header.
         song.ProjectParam("tempo", 240).ProjectParam("master", 160);
         for (int channel = 0; channel < 8; channel++) {
           Lane(song, channel);
           // Even channels take the loud square and odd ones the saw, each a semitone above the
           // channel before: channel 3 plays the saw at 51 on step 0 and 58 on step 3.
           Notes(song, channel, channel % 2 == 0 ? kLoud : kSaw,
                 {48 + channel, -1, -1, 55 + channel});
         }
         song.Param(kLoud, "loopmode", "loop").Param(kLoud, "volume", 0xFF);
         song.Param(kSaw, "loopmode", "loop").Param(kSaw, "volume", 0xC0);
         StartSong(rig);
       },
       36},
      {"modes",
       [](PlayerRig& rig) {
         fixtures::SongWriter song = rig.Song();
         song.ProjectParam("tempo", 240).ProjectParam("master", 40);
         song.Groove(0, {2});
         song.Cell(0, 0, 0).ChainRow(0, 0, 0).ChainRow(0, 1, 1);
         song.Cell(0, 1, 2).ChainRow(2, 0, 2);
         // Row 1 is empty in this channel, so chain 3 is not reached by simply playing on from row
         // 0; the queued start below has to bring it in.
         song.Cell(2, 1, 3).ChainRow(3, 0, 3);
         Notes(song, 0, kSaw, {60, 62, 64});
         Notes(song, 1, kSaw, {48, -1, 52});
         Notes(song, 2, kSine, {60, -1, 67});
         Notes(song, 3, kSine, {72, 74});
         song.Param(kSaw, "loopmode", "loop").Param(kSine, "loopmode", "loop");
         // Live: both channels start at row 0; channel 1 is queued for row 2 at its chain end.
         rig.player->SetSequencerMode(Player::SM_LIVE);
         rig.OnSongStartButton(0, 1, false, false);
         // The cursor must move between the two presses, because it selects the row to start.
         // Moved earlier, it would send channel 0 to row 2 as well, where that channel has no
         // chain. The first two arguments are the first and last channel, so the second press
         // concerns channel 1 alone.
         rig.cursor.songCursorRow = 2;
         rig.OnSongStartButton(1, 1, false, false);
       },
       80},
  };
}

// Builds a new rig, lets the song fill and start it, runs the ticks and returns one text: the
// header with the stream's hash, the column names and the trace. Two renders with equal text
// therefore agree in both sequencing and sound.
std::string Render(const GoldenSong& song) {
  PlayerRig rig(GoldenSamples());
  song.build(rig);
  rig.Ticks(song.ticks);
  // The number of frames is summed from the ticks rather than computed from the tempo, which a
  // song may change while it plays.
  int64_t frames = 0;
  for (int count : rig.capture.tickFrames) {
    frames += count;
  }
  // With a name as long as "grooves-tempo" the header stays under 100 characters. A far longer
  // name would make snprintf cut off the end, which is where the hash and the line break are.
  char header[160];
  std::snprintf(header, sizeof(header),
                "# %s: frames %" PRId64 " clipped ticks %d hash %016" PRIx64 "\n", song.name,
                frames, rig.capture.clippedTicks, rig.capture.hash);
  std::string text = header;
  text += "# tick channel songrow chainrow step note instrument position speed volume cutoff "
          "resonance pan\n";
  for (const std::string& line : rig.trace) {
    text += line + "\n";
  }
  // The grooves-tempo song sets this ratio to 2. Left that way, the songs rendered after it would
  // no longer match their golden files when run in the same process.
  SyncMaster::GetInstance()->SetTableRatio(1);
  return text;
}

} // namespace

class GoldenSongTest : public ::testing::TestWithParam<GoldenSong> {};

TEST_P(GoldenSongTest, MatchesItsGoldenTraceAndRender) {
  const GoldenSong& song = GetParam();
  // The song "loops" is checked against player/song-loops.trace, so renaming a song means renaming
  // its golden file.
  golden::Check(std::string("player/song-") + song.name + ".trace", Render(song));
}

TEST_P(GoldenSongTest, PlainFramePathRendersTheSameBits) {
  // The same song through the per-frame reference path of every voice.
  const GoldenSong& song = GetParam();
  const std::string fast = Render(song);
  // The switch belongs to the engine and not to the rig, so it holds for the whole second Render
  // and stays on until cleared. It is cleared before the comparison so that later tests use the
  // normal path again.
  SampleEngine::Install().SetReferencePath(true);
  const std::string plain = Render(song);
  SampleEngine::Install().SetReferencePath(false);
  // The samples themselves are not compared: the hash in the first line stands for them, and the
  // other lines show at which tick and channel the two paths part.
  EXPECT_EQ(golden::Lines(fast), golden::Lines(plain));
}

INSTANTIATE_TEST_SUITE_P(Songs, GoldenSongTest, ::testing::ValuesIn(Songs()),
                         [](const ::testing::TestParamInfo<GoldenSong>& info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name, so "feedback-pan" becomes "feedback_pan". Any other
                           // special character in a song's name would need the same treatment
                           // here.
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == '-') {
                               c = '_';
                             }
                           }
                           return name;
                         });
