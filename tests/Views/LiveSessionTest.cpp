// The song view while the song plays, in the real program: live mode with two channels queued
// at a row of their own, their queue markers, and their start together when the playing
// channel's chain ends; mute and solo held on R and released, and R+L unmuting everything.
// Chains last 1.92 s (16 steps at 125 BPM); the captures wait well inside those bounds.
#include "EditRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Channels 0-2 play chain 00 at row 0; channels 1 and 2 have chain 01 at row 1.
void ThreeChannels(fixtures::SongWriter& song, Project&) {
  song.ProjectParam("tempo", 125);
  song.Param(0, "sample", 0);
  for (int phrase = 0; phrase < 2; phrase++) {
    song.ChainRow(phrase, 0, phrase);
    for (int step = 0; step < 16; step += 4) {
      song.Step(phrase, step, 60 + phrase * 7, 0);
    }
  }
  for (int channel = 0; channel < 3; channel++) {
    song.Cell(0, channel, 0);
  }
  song.Cell(1, 1, 1).Cell(1, 2, 1);
}

// The marker column left of a channel's cell, and the note display's first row.
constexpr int Marker(int channel) {
  return 9 + 3 * channel;
}
constexpr int kNoteRow = 27;

std::string At(const SessionRig& session, const std::string& capture, int x, int y) {
  return edit::Text(session, capture, x, y, 1);
}

} // namespace

TEST(LiveSessionTest, QueuedChannelsStartTogetherWhenThePlayingChainEnds) {
  SessionRig session;
  session.SetGap(5);
  edit::MakeProject(session, "Live", ThreeChannels, edit::OneSample());
  // Live mode; START on channel 0 starts it at once; channels 1 and 2 queued at row 1. The
  // queue markers blink on the script's clock from that start (visible for the first 250 ms
  // of every 500): the captures come 155 and 2650 ms after it, when they show.
  edit::Keys(session, "DOWN A B+RIGHT START");
  session.Wait(100);
  edit::Keys(session, "RIGHT DOWN START RIGHT START");
  session.Capture("queued");
  session.Wait(2285).Capture("started");
  // R+START on channel 2 queues its stop at the end of its chain.
  edit::Keys(session, "R+START");
  session.Capture("stopping");
  session.Wait(2200).Capture("stopped");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");

  EXPECT_EQ(edit::Text(session, "queued", 0, 0, 6), "Live -");
  // Queued: the start markers at row 1, nothing played yet on channels 1 and 2.
  EXPECT_EQ(At(session, "queued", Marker(0), 4), ">") << session.Read("queued.txt");
  EXPECT_EQ(At(session, "queued", Marker(1), 5), ">");
  EXPECT_EQ(At(session, "queued", Marker(2), 5), ">");
  EXPECT_EQ(edit::Text(session, "queued", 13, kNoteRow, 5), "     ");
  // At the end of channel 0's chain both start, in the same tick: both play row 1.
  EXPECT_EQ(At(session, "started", Marker(0), 4), ">") << session.Read("started.txt");
  EXPECT_EQ(At(session, "started", Marker(1), 4), " ");
  EXPECT_EQ(At(session, "started", Marker(1), 5), ">");
  EXPECT_EQ(At(session, "started", Marker(2), 5), ">");
  EXPECT_EQ(edit::Text(session, "started", 13, kNoteRow, 5), "G  G ");
  // A queued stop shows "_" at the channel's row until the chain ends; then the channel is
  // silent and unmarked. Channel 1 plays on: its block of rows 0-1 loops back to row 0.
  EXPECT_EQ(At(session, "stopping", Marker(2), 5), "_") << session.Read("stopping.txt");
  EXPECT_EQ(At(session, "stopped", Marker(2), 5), " ") << session.Read("stopped.txt");
  EXPECT_EQ(At(session, "stopped", Marker(2), 4), " ");
  EXPECT_EQ(At(session, "stopped", Marker(1), 4), ">");
  EXPECT_EQ(At(session, "stopped", Marker(0), 4), ">");
}

TEST(LiveSessionTest, MuteAndSoloHeldOnRAreTakenBackOrKeptAndRLUnmutesAll) {
  SessionRig session;
  session.SetGap(5);
  edit::MakeProject(session, "Mute", ThreeChannels, edit::OneSample());
  edit::Keys(session, "DOWN A START");
  session.Wait(300);
  // B+R mutes channel 0; releasing B while R is held takes it back.
  session.Press("B").Press("RSHOULDER").Capture("mute-held");
  session.Release("B").Capture("mute-undone").Release("RSHOULDER");
  // Releasing R first keeps it.
  session.Press("B").Press("RSHOULDER").Release("RSHOULDER").Release("B").Capture("mute-kept");
  // A+R on channel 1 solos it; releasing R first keeps the solo.
  edit::Keys(session, "RIGHT");
  session.Press("A").Press("RSHOULDER").Capture("solo-held");
  session.Release("A").Capture("solo-undone").Release("RSHOULDER");
  session.Press("A").Press("RSHOULDER").Release("RSHOULDER").Release("A").Capture("solo-kept");
  edit::Keys(session, "R+L");
  session.Capture("unmuted");
  ASSERT_EQ(session.Run(), 0) << session.Read("output.txt");

  struct Expected {
    const char* capture;
    const char* markers; // channels 0, 1, 2 at row 0
  };
  const Expected expected[] = {
      {"mute-held", "->>"},
      {"mute-undone", ">>>"},
      {"mute-kept", "->>"},
      // The solo gives back the mutes it found: channel 0 stays muted.
      {"solo-held", "->-"},
      {"solo-undone", "->>"},
      {"solo-kept", "->-"},
      {"unmuted", ">>>"},
  };
  for (const Expected& e : expected) {
    std::string markers;
    for (int channel = 0; channel < 3; channel++) {
      markers += At(session, e.capture, Marker(channel), 4);
    }
    EXPECT_EQ(markers, e.markers) << e.capture << "\n"
                                  << session.Read(std::string(e.capture) + ".txt");
  }
  // A muted channel's note display shows "--" for octave and instrument.
  EXPECT_EQ(edit::Text(session, "mute-kept", 10, kNoteRow + 1, 2), "--");
  EXPECT_EQ(edit::Text(session, "unmuted", 10, kNoteRow + 2, 2), "00");
}
