// A short song written from an empty project with the keypad alone, in the real program:
// notes, an instrument and two commands in a phrase, a chain of two phrases with a
// transposition, two song rows on two channels; saved, played and heard. The saved song is
// checked through mofu-project's report (a golden text), the sound the program played while
// the session ran (written beside the project as it played) against what mofu-render makes
// of the saved project, sample for sample.
#include "EditRig.h"
#include "Golden.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The keys, view by view. The project is new: instrument 00 plays its one sample.
const char* const kSong[] = {
    // Song view, row 0 of channel 0: A puts chain 00; R+RIGHT shows it.
    "A R+RIGHT",
    // Chain 00: row 0 phrase 00; row 1 a new phrase (A, A again: 01), transposed by 0C, with
    // C 3 on its first step; then phrase 00.
    "A DOWN A A RIGHT A+UP LEFT R+RIGHT A R+LEFT UP R+RIGHT",
    // Phrase 00: C 3 with instrument 00 on step 0, C 4 on step 4, and on step 8 the last
    // note (C 4) three semitones up.
    "A DOWN*4 A+UP DOWN*4 A+RIGHT*3",
    // Step 0: VOLM 0040 in command 1 (UP goes from letter to letter: V is the 15th).
    "UP*8 RIGHT*2 A+UP*15 RIGHT A+LEFT A+UP*4",
    // Step 4: DLAY 0002 in command 2 (A puts the last command, VOLM; DOWN goes back from
    // letter to letter: D is the 12th before V).
    "DOWN*4 RIGHT A+DOWN*12 RIGHT A+RIGHT A+UP*2",
    // Back to the song: channel 1 row 0 takes chain 00 and clones it (01); row 1 of both
    // channels takes the last chain, 01.
    "R+LEFT R+LEFT RIGHT A B+L+A DOWN A LEFT A UP",
    // Saved from the project view ("Save Song", its seventh field).
    "R+UP DOWN*6 A R+DOWN",
};

// The song written, then the three views captured.
void WriteAndShow(SessionRig& session) {
  session.SetGap(5);
  edit::MakeProject(session, "Song", nullptr, edit::OneSample());
  edit::Keys(session, "DOWN A");
  for (const char* keys : kSong) {
    edit::Keys(session, keys);
  }
  session.Capture("song");
  edit::Keys(session, "R+RIGHT");
  session.Capture("chain");
  edit::Keys(session, "R+RIGHT");
  session.Capture("phrase");
}

} // namespace

TEST(ScriptedSongTest, ASongWrittenWithTheKeypadIsSavedAndPlaysAsTheRendererRendersIt) {
  SessionRig session;
  WriteAndShow(session);
  edit::Keys(session, "R+LEFT R+LEFT START");
  session.Wait(1500).Capture("playing");
  edit::Keys(session, "START");
  session.Wait(300).Capture("stopped");
  // While it plays, the program writes what it plays to project:mixdown.wav.
  ASSERT_EQ(session.Run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "RENDER=FILERT"), 0)
      << session.Read("output.txt");

  golden::Check("views/scripted-song.txt", session.Read("song.txt"));
  golden::Check("views/scripted-chain.txt", session.Read("chain.txt"));
  golden::Check("views/scripted-phrase.txt", session.Read("phrase.txt"));
  // Playing: both channels marked on row 0, notes shown for both.
  const std::vector<std::string> playing = session.Screen("playing");
  EXPECT_EQ(playing[4].substr(9, 6), ">00>01") << session.Read("playing.txt");
  EXPECT_NE(playing[27].substr(10, 5), "     ");
  const std::vector<std::string> stopped = session.Screen("stopped");
  EXPECT_EQ(stopped[4].substr(9, 6), " 00 01") << session.Read("stopped.txt");
  // Stopped, the status column keeps the clip mark and the buffer level, not the play time.
  EXPECT_EQ(playing[6].substr(35, 3), "00:");
  EXPECT_EQ(stopped[4].substr(35, 4), "----");
  EXPECT_EQ(stopped[5].substr(35, 4), "000%");
  EXPECT_EQ(stopped[6].substr(35, 5), "     ");

  // The song as saved, every section: the report without the folder's name.
  const std::string folder = session.Root() + "/mofu_Song";
  SessionRig::CheckProjectReport(folder, "views/scripted-song-info.json");

  // What the program played is what the renderer makes of the saved project.
  session.ExpectPlayedAsRendered(folder);
}

// The same keys in a real X11 window give the same screens.
TEST(ScriptedSongTest, TheSongIsWrittenTheSameInARealX11Window) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty())
      << "no X server: Xvfb (Debian package xvfb, which ./run installs) is needed";
  SessionRig session;
  WriteAndShow(session);
  // SDL's X11 driver loads libraries that keep allocations past exit (see SessionTest).
  ASSERT_EQ(session.Run("SDL_VIDEODRIVER=x11 DISPLAY=" + display.Name() +
                        " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0"),
            0)
      << session.Read("output.txt");
  EXPECT_NE(session.Log().find("[DISPLAY] Using driver x11."), std::string::npos);
  golden::Check("views/scripted-song.txt", session.Read("song.txt"));
  golden::Check("views/scripted-chain.txt", session.Read("chain.txt"));
  golden::Check("views/scripted-phrase.txt", session.Read("phrase.txt"));
}
