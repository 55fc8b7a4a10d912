// From a sample in the library to a saved song, in the real program, with the keypad alone:
// a WAV file is listened to and imported into an empty project; its instrument gets a
// volume, a filter, a loop mode and a table with a volume column and a HOP; notes play it;
// the groove and the tempo change; the song is saved and played. What the device played of
// the pre-listen (SDL's disk audio driver writes it to a file) is the file, attenuated; the
// saved project, as mofu-project reports it, holds exactly those values; and what the
// program played of the song is what mofu-render makes of the saved project.
#include "EditRig.h"
#include "Golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The file in the library: a mono saw.
constexpr int kFrames = 6000;
const std::vector<int16_t> kBeat = fixtures::Saw(kFrames, 64, 30000);

// The device's bytes for the file heard in pre-listen: each sample shifted right by 2 (the
// default attenuation), through bus 8 at the master volume's gain (100 % is 32700) and back
// to 16 bits; the same value left and right.
std::string PreListenBytes() {
  std::string bytes;
  for (int16_t sample : kBeat) {
    const int32_t value = static_cast<int32_t>((static_cast<int64_t>(sample >> 2) * 32700) >> 15);
    const char frame[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    bytes.append(frame, 4);
  }
  return bytes;
}

// The frames of 16-bit stereo bytes that are not silent.
std::string SoundingFrames(const std::string& bytes) {
  std::string frames;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    if (bytes.compare(i, 4, std::string(4, '\0')) != 0) {
      frames.append(bytes, i, 4);
    }
  }
  return frames;
}

// The keys, view by view, from the project selection.
const char* const kSession[] = {
    // The project, then song cell 00 and chain row 00 take chain and phrase 00; the phrase's
    // first step C 3 with instrument 00; on to the instrument.
    "DOWN A A R+RIGHT A R+RIGHT A R+RIGHT",
    // A twice on "sample": the library; into loops; beat.wav listened to, then imported with
    // "Import"; "Exit".
    "A A DOWN A DOWN A",
};
const char* const kAfterListening[] = {
    "RIGHT A RIGHT A",
    // Volume 128 - 30; filter cut FF - 40 and resonance 20; loop mode "loop"; A twice on
    // "table" gives table 00; on to it.
    "DOWN A+DOWN*3 DOWN*7 A+DOWN*4 RIGHT A+UP*2 DOWN*6 A+RIGHT DOWN*6 A A R+DOWN",
    // Table row 0: VOLM (the last group: fifteen groups up from ----) 0040.
    "A+UP*15 RIGHT A+LEFT A+UP*4 DOWN LEFT",
    // Row 1: A puts the last command, VOLM; held, nine groups down is HOP; 0000 hops back to
    // row 0.
    "A:DOWN*9",
    // The phrase: the last note again on steps 4 and 8, the second an octave up.
    "R+UP R+LEFT DOWN*4 A DOWN*4 A A+UP",
    // The groove: its first step one tick longer.
    "R+UP A+UP R+DOWN",
    // The project view: tempo + 20; "Save Song".
    "R+LEFT R+LEFT R+UP A+UP*2 DOWN*6 A R+DOWN",
};

} // namespace

TEST(SampleToSongSessionTest, ASampleImportedAndShapedPlaysInTheSavedSongAsTheRendererRendersIt) {
  SessionRig session;
  session.SetGap(5);
  edit::MakeProject(session, "Sound", nullptr, {});
  const std::string library = session.Root() + "/samplelib";
  ASSERT_TRUE(fixtures::MakeFolder(library));
  ASSERT_TRUE(fixtures::MakeFolder(library + "/loops"));
  ASSERT_TRUE(
      fixtures::WriteFile(library + "/loops/beat.wav", fixtures::WavBytes(kBeat, 1, 44100, 16)));
  for (const char* keys : kSession) {
    edit::Keys(session, keys);
  }
  // The file (136 ms) plays to its end.
  session.Wait(400);
  for (const std::string keys : kAfterListening) {
    // "A:DOWN*9": A held while DOWN is tapped nine times.
    const size_t colon = keys.find(':');
    if (colon != std::string::npos) {
      const size_t star = keys.find('*');
      session.Press(keys.substr(0, colon));
      session.Tap(keys.substr(colon + 1, star - colon - 1), std::stoi(keys.substr(star + 1)));
      session.Release(keys.substr(0, colon));
      continue;
    }
    edit::Keys(session, keys);
  }
  edit::Keys(session, "R+RIGHT R+RIGHT R+RIGHT");
  session.Capture("instrument");
  edit::Keys(session, "R+DOWN");
  session.Capture("table");
  edit::Keys(session, "R+UP R+LEFT R+LEFT R+LEFT START");
  session.Wait(1500).Capture("playing");
  edit::Keys(session, "START");
  session.Wait(300);
  const std::string device = session.Folder() + "/device.raw";
  ASSERT_EQ(
      session.Run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + device + "'",
                  "RENDER=FILERT"),
      0)
      << session.Read("output.txt");

  golden::Check("views/sample-to-song-instrument.txt", session.Read("instrument.txt"));
  golden::Check("views/sample-to-song-table.txt", session.Read("table.txt"));
  const std::string log = session.Log();
  EXPECT_NE(log.find("[-D-] Reached the end of 6000 samples"), std::string::npos) << log;

  // The pre-listen reached the device whole, before anything else sounded. Silent frames are
  // left out on both sides: a loaded machine may have the device play a block of silence
  // between two ticks.
  const std::string heard = SoundingFrames(SessionRig::ReadPath(device));
  const std::string expected = SoundingFrames(PreListenBytes());
  ASSERT_GT(expected.size(), 4u * kFrames * 9 / 10);
  EXPECT_EQ(heard.find(expected), 0u) << "the file was not heard as it is, first; "
                                      << heard.size() / 4 << " sounding frames played";

  // The saved project holds what was set, section by section.
  const std::string folder = session.Root() + "/mofu_Sound";
  EXPECT_EQ(session.List("mofu_Sound/samples"), std::vector<std::string>{"beat.wav"});
  SessionRig::CheckProjectReport(folder, "views/sample-to-song-info.json");

  // What the program played of the song is what the renderer makes of the saved project.
  session.ExpectPlayedAsRendered(folder);
}
