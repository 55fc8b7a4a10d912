// The sequencer: song, chain, phrase and live modes, the step clock with hops and delays,
// note triggers with transposition, the player's commands, table players and notices.
#include "Model/Project/Project.h"
#include "Model/Tables/Groove.h"
#include "Player/PlayerNotice.h"
#include "PlayerRig.h"
#include "System/Timer/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Two long samples that the tests use as instruments 0 and 1. Fields not set here keep the
// defaults of SampleFile.
std::vector<fixtures::SampleFile> Samples() {
  std::vector<fixtures::SampleFile> files(2);
  files[0].name = "0saw.wav";
  files[0].samples = fixtures::Saw(30000, 100, 8000);
  files[1].name = "1square.wav";
  files[1].samples = fixtures::Square(30000, 64, 6000);
  return files;
}

// Holds while groove 0 is left alone: step n begins at tick 6n, counted from 0, and a phrase of 16
// steps takes 96 ticks. The tick sums below build on this.
constexpr int kTicksPerStep = 6;

// A phrase of 16 steps with a note on each (note base + step) on instrument.
void FullPhrase(fixtures::SongWriter song, int phrase, int base, int instrument) {
  // Notes rise by one a step, so the last note tells which step was triggered: with base 40, a
  // last note of 43 means step 3.
  for (int step = 0; step < 16; step++) {
    song.Step(phrase, step, base + step, instrument);
  }
}

// Records events and types in the order they arrive. The data pointer is cast unchecked, so attach
// this only to a subject that sends a PlayerNotice. Remove it before it goes out of scope: it is
// declared after the rig and so dies first, while the rig's destructor still stops the player.
struct Notices : I_Observer {
  void Update(Observable& subject, void* data) override {
    (void)subject;
    const PlayerNotice* notice = static_cast<const PlayerNotice*>(data);
    events.push_back(notice->event);
    types.push_back(notice->type);
  }
  std::vector<int> events;
  std::vector<uint32_t> types;
};

} // namespace

TEST(Player, SongStartPlaysEveryChannelFromTheCursorRowAndSkipsEmptyCells) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  for (int channel = 0; channel < 4; channel++) {
    // Channel 2 gets no cell in row 3 or in the rows above, and channels 4 to 7 stay empty too.
    // The instrument alternates with the channel, so channel 3 triggers instrument 1.
    if (channel != 2) {
      song.Cell(3, channel, channel).ChainRow(channel, 0, channel);
      FullPhrase(song, channel, 48 + channel, channel % 2);
    }
  }
  // The start row is the cursor plus the scroll offset, here 1 + 2 = 3, the row that holds the
  // cells.
  rig.cursor.songCursorRow = 1;
  rig.cursor.songScrollOffset = 2;
  rig.Start(Player::PM_SONG, false);
  rig.Tick();
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  EXPECT_TRUE(mixer->IsChannelPlaying(0));
  EXPECT_TRUE(mixer->IsChannelPlaying(3));
  EXPECT_FALSE(mixer->IsChannelPlaying(2)); // no search upwards
  EXPECT_FALSE(mixer->IsChannelPlaying(5));
  EXPECT_EQ(rig.Position().songPlayRow[0], 3);
  EXPECT_EQ(mixer->GetLastNote(0), 48);
  EXPECT_EQ(mixer->GetLastNote(3), 51);
  EXPECT_EQ(rig.Position().triggeredInstrument[3], 1);
  EXPECT_EQ(rig.Position().triggeredInstrument[2], -1); // no note yet
  // From the last start, whatever the cursor says now.
  rig.player->Stop();
  rig.cursor.songCursorRow = 0;
  rig.cursor.songScrollOffset = 0;
  // Both the mode and the row come from the remembered start: PM_CHAIN and row 0 are passed here,
  // yet song mode and row 3 come back. The position is set by the start itself, before a tick
  // runs.
  rig.Start(Player::PM_CHAIN, true);
  EXPECT_EQ(rig.Position().playMode, Player::PM_SONG);
  EXPECT_EQ(rig.Position().songPlayRow[0], 3);
}

TEST(Player, StepsFollowTheGrooveAndLastSixTicksByDefault) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  song.Cell(0, 0, 0).ChainRow(0, 0, 0);
  FullPhrase(song, 0, 40, 0);
  rig.Start(Player::PM_SONG, false);
  std::vector<int> steps;
  std::vector<int> notes;
  // The position is read after each tick, so entry 5 is the last tick of step 0 and entry 6 the
  // first of step 1.
  for (int tick = 0; tick < 3 * kTicksPerStep; tick++) {
    rig.Tick();
    steps.push_back(rig.Position().phrasePlayStep[0]);
    notes.push_back(PlayerMixer::GetInstance()->GetLastNote(0));
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(notes[5], 40);
  EXPECT_EQ(notes[6], 41);
  EXPECT_EQ(notes[12], 42);

  // A groove of 3, 2 makes steps of 3 and 2 ticks.
  rig.player->Stop();
  // The groove is changed while the player is stopped and the new start begins at its first value.
  // Ten ticks hold two rounds of 3 + 2, which makes four steps.
  song.Groove(0, {3, 2});
  rig.Start(Player::PM_SONG, false);
  steps.clear();
  for (int tick = 0; tick < 10; tick++) {
    rig.Tick();
    steps.push_back(rig.Position().phrasePlayStep[0]);
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 2, 3, 3}));
}

TEST(Player, AChannelLoopsTheBlockOfChainsItIsIn) {
  struct Case {
    std::vector<int> rows; // rows of channel 0 holding a chain
    int start;
    std::vector<int> expected; // song rows at successive chain ends
  };
  // The second case starts in the middle of its block: after row 6 it goes to row 0, the top of
  // the block, and not back to row 4 where it started. The third shows that a block of one row
  // repeats itself.
  const Case cases[] = {
      {{4, 5, 6}, 4, {4, 5, 6, 4, 5, 6, 4}},
      {{0, 1, 2, 3, 4, 5, 6}, 4, {4, 5, 6, 0, 1, 2}},
      {{9}, 9, {9, 9, 9}},
  };
  for (const Case& c : cases) {
    PlayerRig rig(Samples());
    fixtures::SongWriter song = rig.Song();
    for (int row : c.rows) {
      // Chain and phrase take the number of their row, and each chain has one phrase, so a song
      // row lasts 96 ticks.
      song.Cell(row, 0, row).ChainRow(row, 0, row);
      song.Step(row, 0, 50 + row, 0);
    }
    rig.cursor.songCursorRow = c.start;
    rig.Start(Player::PM_SONG, false);
    std::vector<int> rows;
    // Rows are sampled at ticks 0, 96, 192 and so on, the first tick of each chain. Seven expected
    // rows therefore need 672 ticks.
    for (int tick = 0; tick < 16 * kTicksPerStep * static_cast<int>(c.expected.size()); tick++) {
      rig.Tick();
      if (tick % (16 * kTicksPerStep) == 0) {
        rows.push_back(rig.Position().songPlayRow[0]);
      }
    }
    EXPECT_EQ(rows, c.expected) << "block starting at " << c.rows.front();
    EXPECT_GE(rig.player->GetLoopCount(0), 1);
  }
}

TEST(Player, AChainWithoutPhrasesEndsTheBlockAboveIt) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  song.Cell(0, 0, 0).ChainRow(0, 0, 0).Step(0, 0, 50, 0);
  song.Cell(0, 1, 1).ChainRow(1, 0, 1).Step(1, 0, 50, 0);
  song.Cell(1, 1, 2); // chain 2 has no phrase: the block of channel 1 is row 0 only
  rig.Start(Player::PM_SONG, false);
  // 96 ticks play the phrase of row 0 and one more begins what follows. Channel 1 has gone round
  // to row 0 by then, which counts as one loop, instead of entering the chain in row 1.
  rig.Ticks(16 * kTicksPerStep + 1);
  EXPECT_EQ(rig.Position().songPlayRow[1], 0);
  EXPECT_EQ(rig.player->GetLoopCount(1), 1);
  EXPECT_TRUE(PlayerMixer::GetInstance()->IsChannelPlaying(1));
}

TEST(Player, HopSkipsToAStepOfTheNextChainRowOrOfTheSamePhrase) {
  for (int mode : {Player::PM_SONG, Player::PM_PHRASE}) {
    PlayerRig rig(Samples());
    fixtures::SongWriter song = rig.Song();
    song.Cell(0, 0, 0).ChainRow(0, 0, 0).ChainRow(0, 1, 1);
    FullPhrase(song, 0, 40, 0);
    FullPhrase(song, 1, 60, 0);
    // The parameter names the step to land on. The hop sits on step 2 and leads to step 3: in song
    // mode that is step 3 of phrase 1, note 60 + 3, in phrase mode step 3 of the same phrase, note
    // 40 + 3.
    song.Command(0, 2, 1, "HOP ", 0x0003);
    rig.Start(mode, false);
    rig.Ticks(2 * kTicksPerStep); // steps 0 and 1
    rig.Tick();                   // the step after 1 holds the hop: it is not played
    EXPECT_EQ(rig.Position().phrasePlayStep[0], 3);
    if (mode == Player::PM_SONG) {
      EXPECT_EQ(rig.Position().chainPlayRow[0], 1);
      EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(0), 63);
    } else {
      EXPECT_EQ(rig.Position().chainPlayRow[0], 0);
      EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(0), 43);
    }
  }
}

TEST(Player, DelayStartsTheNoteLaterAndTheSecondColumnWins) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  song.Cell(0, 0, 0).ChainRow(0, 0, 0);
  FullPhrase(song, 0, 40, 0);
  song.Command(0, 1, 0, "DLAY", 0x0002);
  // Step 2 begins at tick 12, so column 2's delay of 1 gives tick 13. Column 1's delay of 5 would
  // give tick 17.
  song.Command(0, 2, 0, "DLAY", 0x0005).Command(0, 2, 1, "DLAY", 0x0001);
  rig.Start(Player::PM_SONG, false);
  std::vector<int> notes;
  for (int tick = 0; tick < 3 * kTicksPerStep; tick++) {
    rig.Tick();
    notes.push_back(PlayerMixer::GetInstance()->GetLastNote(0));
  }
  // The last note keeps its old value until the delayed note is triggered, so step 1 still shows
  // 40 in its first two ticks.
  EXPECT_EQ(notes[7], 40); // step 1 begins at tick 6; its note sounds at tick 8
  EXPECT_EQ(notes[8], 41);
  EXPECT_EQ(notes[12], 41);
  EXPECT_EQ(notes[13], 42); // one tick late: column 2's delay
}

TEST(Player, KillZeroStopsTheNoteAtTheNextTableTick) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  // The countdown is the parameter plus one. Zero gives 1, which is set at tick 0 and runs out at
  // tick 1, so the note sounds for one tick.
  song.Cell(0, 0, 0).ChainRow(0, 0, 0).Step(0, 0, 40, 0).Command(0, 0, 0, "KILL", 0x0000);
  rig.Start(Player::PM_SONG, false);
  rig.Tick();
  EXPECT_NE(PlayerMixer::GetInstance()->GetInstrument(0), nullptr); // sounds for its tick
  rig.Tick();
  EXPECT_EQ(PlayerMixer::GetInstance()->GetInstrument(0), nullptr);
}

TEST(Player, KillStopsTheNoteAfterItsTableTicksButTheChannelPlaysOn) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  song.Cell(0, 0, 0).ChainRow(0, 0, 0);
  FullPhrase(song, 0, 40, 0);
  song.Command(0, 0, 0, "KILL", 0x0003);
  rig.Start(Player::PM_SONG, false);
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  std::vector<bool> sounding;
  // The seventh tick is the first of step 1. Its note sounds again, which shows that the kill
  // ended the note and left the channel's sequence running.
  for (int tick = 0; tick < kTicksPerStep + 1; tick++) {
    rig.Tick();
    sounding.push_back(mixer->GetInstrument(0) != nullptr);
  }
  // Countdown 4 set at tick 0 counts from tick 1: the note sounds four table ticks and the
  // fourth table tick after the command stops it before it renders.
  EXPECT_EQ(sounding, (std::vector<bool>{true, true, true, true, false, false, true}));
  EXPECT_TRUE(mixer->IsChannelPlaying(0));
}

TEST(Player, TranspositionsAddUpAndANoteOutOfRangeIsLoggedAndNotPlayed) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  // The chain row's transposition is a signed byte: 0x05 raises by 5 and 0xF4 lowers by 12. The
  // project's transposition of 2 is added to both.
  song.Cell(0, 0, 0).ChainRow(0, 0, 0, 0x05).ChainRow(0, 1, 1, 0xF4);
  song.Step(0, 0, 0x7C, 0).Step(0, 1, 0x40, 0);
  song.Step(1, 0, 0x40, 0);
  song.ProjectParam("transpose", 2);
  // The log must be in place before the start, as the note out of range comes on the first step.
  // It is destroyed before the rig and puts the previous logger back.
  TraceCapture log;
  rig.Start(Player::PM_SONG, false);
  rig.Tick();
  EXPECT_TRUE(log.Contains("Note outside range: 83")); // 0x7C + 5 + 2
  EXPECT_EQ(PlayerMixer::GetInstance()->GetInstrument(0), nullptr);
  // Six more ticks reach tick 6, the start of step 1, whose note stays in range: 64 + 5 + 2 = 71.
  rig.Ticks(kTicksPerStep);
  EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(0), 0x40 + 5 + 2);
  // With these 90 ticks, 97 have run: tick 96 is the first of chain row 1, where the note is 64 -
  // 12 + 2 = 54.
  rig.Ticks(15 * kTicksPerStep);
  EXPECT_EQ(rig.Position().chainPlayRow[0], 1);
  EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(0), 0x40 - 12 + 2);
}

TEST(Player, TempoCommandTakesValuesFrom41To399) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  song.Cell(0, 0, 0).ChainRow(0, 0, 0);
  // 0x20 is 32, below the lowest tempo taken, so the project stays at 120. 0xA0 on the next step
  // is 160 and is accepted.
  song.Step(0, 0, 40, 0).Command(0, 0, 0, "TMPO", 0x0020);
  song.Step(0, 1, 40, 0).Command(0, 1, 0, "TMPO", 0x00A0);
  song.ProjectParam("tempo", 120);
  rig.Start(Player::PM_SONG, false);
  rig.Tick();
  EXPECT_EQ(rig.project->GetTempo(), 120);
  // A tick renders a whole number of frames, so its length varies around 918.75. This is the
  // second tick.
  EXPECT_EQ(rig.Tick(), 919); // 918.75 frames a tick at 120
  // Five more ticks make seven, and the last of them begins step 1 with its accepted tempo
  // command. Frames per tick then drop from 918.75 to about 689.
  rig.Ticks(kTicksPerStep - 1);
  EXPECT_EQ(rig.project->GetTempo(), 160);
  EXPECT_FLOAT_EQ(SyncMaster::GetInstance()->GetFramesPerTick(), 110250.0f / 160);
}

TEST(Player, StopCommandEndsSongPlaybackAndOnlyItsChannelInLiveMode) {
  {
    PlayerRig rig(Samples());
    fixtures::SongWriter song = rig.Song();
    song.Cell(0, 0, 0).ChainRow(0, 0, 0).Cell(0, 1, 1).ChainRow(1, 0, 1);
    FullPhrase(song, 0, 40, 0);
    FullPhrase(song, 1, 50, 0);
    // The command sits on step 1 of channel 0, so seven ticks are needed: six for step 0 and one
    // to run the stop. Channel 1 has no stop of its own and shows whether the whole song ends.
    song.Command(0, 1, 0, "STOP", 0);
    Notices notices;
    rig.player->AddObserver(notices);
    rig.Start(Player::PM_SONG, false);
    rig.Ticks(kTicksPerStep + 1);
    EXPECT_FALSE(rig.player->IsRunning());
    EXPECT_FALSE(PlayerMixer::GetInstance()->IsChannelPlaying(1));
    // Removed ahead of the ASSERT, which leaves the test on failure. The player lives on after the
    // test and would still have an observer that is gone.
    rig.player->RemoveObserver(notices);
    ASSERT_GE(notices.events.size(), 3u);
    EXPECT_EQ(notices.events.front(), PET_START);
    EXPECT_EQ(std::count(notices.events.begin(), notices.events.end(), PET_STOP), 1);
    EXPECT_EQ(notices.types.front(), 1u);
  }
  {
    PlayerRig rig(Samples());
    fixtures::SongWriter song = rig.Song();
    song.Cell(0, 0, 0).ChainRow(0, 0, 0).Cell(0, 1, 1).ChainRow(1, 0, 1);
    FullPhrase(song, 0, 40, 0);
    FullPhrase(song, 1, 50, 0);
    song.Command(0, 1, 0, "STOP", 0);
    // The sequencer mode has to be set before the button, which then starts the channels of its
    // range in live mode. The same stop now ends channel 0 while channel 1 and the player go on.
    rig.player->SetSequencerMode(Player::SM_LIVE);
    rig.OnSongStartButton(0, 7, false, false);
    rig.Ticks(kTicksPerStep + 1);
    EXPECT_TRUE(rig.player->IsRunning());
    EXPECT_FALSE(PlayerMixer::GetInstance()->IsChannelPlaying(0));
    EXPECT_TRUE(PlayerMixer::GetInstance()->IsChannelPlaying(1));
  }
}

// A "STOP" on the very first step is run by the start itself; in the song sequencer the
// player then stops, after its start notice, rather than run on with every channel silent.
TEST(Player, StopOnTheFirstStepStopsThePlayer) {
  struct {
    const char* what;
    int mode;
    int column;
    bool live;
  } cases[] = {
      {"song, first column", Player::PM_SONG, 0, false},
      {"song, second column", Player::PM_SONG, 1, false},
      {"chain", Player::PM_CHAIN, 0, false},
      {"phrase", Player::PM_PHRASE, 1, false},
      {"live: only its channel stops", Player::PM_LIVE, 0, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRig rig(Samples());
    fixtures::SongWriter song = rig.Song();
    song.Cell(0, 0, 0).ChainRow(0, 0, 0).Cell(0, 1, 1).ChainRow(1, 0, 1);
    FullPhrase(song, 0, 40, 0);
    FullPhrase(song, 1, 50, 0);
    song.Command(0, 0, c.column, "STOP", 0);
    Notices notices;
    rig.player->AddObserver(notices);
    if (c.live) {
      rig.player->SetSequencerMode(Player::SM_LIVE);
      rig.OnSongStartButton(0, 7, false, false);
    } else {
      rig.Start(c.mode, false);
    }
    // Twelve ticks are two whole steps, so a player that ran on past its stop would show step 1
    // below.
    rig.Ticks(2 * kTicksPerStep);
    rig.player->RemoveObserver(notices);
    PlayerMixer* mixer = PlayerMixer::GetInstance();
    EXPECT_FALSE(mixer->IsChannelPlaying(0));
    if (c.live) {
      EXPECT_TRUE(rig.player->IsRunning());
      EXPECT_TRUE(mixer->IsChannelPlaying(1));
      continue;
    }
    EXPECT_FALSE(rig.player->IsRunning());
    EXPECT_FALSE(mixer->IsChannelPlaying(1));
    ASSERT_GE(notices.events.size(), 2u);
    EXPECT_EQ(notices.events[0], PET_START);
    // The stop comes straight after the start with no PET_UPDATE between them, so no tick was
    // announced as played.
    EXPECT_EQ(notices.events[1], PET_STOP);
    EXPECT_EQ(std::count(notices.events.begin(), notices.events.end(), PET_STOP), 1);
    EXPECT_EQ(rig.Position().phrasePlayStep[0], 0) << "no step after the stop";
  }
}

// An immediate restart lands wherever the old step was: the restarted channels begin a whole
// step of their groove in that tick, and the new first step's commands run.
TEST(Player, AnImmediateRestartStartsTheGrooveAfreshAndRunsTheFirstStepsCommands) {
  // The restart falls on different ticks of step 1, up to its last: groove 6 with 4 restarts at
  // tick 11, the end of ticks 6 to 11. With {3, 5} the old step is on the groove's second value
  // when the restart comes.
  struct {
    std::vector<int> groove;
    int ticksIntoStep;
  } cases[] = {
      {{6}, 0}, {{6}, 2}, {{6}, 4}, {{4}, 1}, {{3, 5}, 0}, {{3, 5}, 3},
  };
  for (auto& c : cases) {
    SCOPED_TRACE("groove of " + std::to_string(c.groove[0]) + ", restart " +
                 std::to_string(c.ticksIntoStep + 1) + " ticks into a step");
    PlayerRig rig(Samples());
    fixtures::SongWriter song = rig.Song();
    song.Groove(0, c.groove);
    song.Cell(0, 0, 0).ChainRow(0, 0, 0).Cell(5, 0, 10).ChainRow(10, 0, 10);
    FullPhrase(song, 0, 40, 0);
    FullPhrase(song, 10, 60, 0);
    // The command is on the first step of the new phrase, and nothing else in the song sets the
    // tempo. A tempo of 160 therefore shows that the restart ran that step's commands.
    song.Command(10, 0, 1, "TMPO", 0x00A0);
    rig.Start(Player::PM_SONG, false);
    // Into the second step of the old phrase; the restart comes with the next tick.
    rig.Ticks(c.groove[0] + 1 + c.ticksIntoStep);
    ASSERT_EQ(rig.Position().phrasePlayStep[0], 1);
    rig.cursor.songCursorRow = 5;
    // The request is made between ticks and carried out by the next one, which already plays row
    // 5, step 0.
    rig.OnSongStartButton(0, 7, false, true);
    rig.Tick();
    EXPECT_EQ(rig.Position().songPlayRow[0], 5);
    EXPECT_EQ(rig.Position().phrasePlayStep[0], 0);
    EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(0), 60);
    EXPECT_EQ(rig.project->GetTempo(), 160) << "the first step's command ran";
    // The step lasts the groove's first value from the restart on.
    rig.Ticks(c.groove[0] - 1);
    // With {3, 5} the restart tick and two more belong to step 0, and the tick after them is step
    // 1. Had the groove kept its place at the 5, the step would still be running then.
    EXPECT_EQ(rig.Position().phrasePlayStep[0], 0);
    rig.Tick();
    EXPECT_EQ(rig.Position().phrasePlayStep[0], 1);
    EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(0), 61);
  }
}

TEST(Player, GrooveCommandChangesOneOrEveryChannel) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  song.Groove(3, {2});
  song.Cell(0, 0, 0).ChainRow(0, 0, 0).Cell(0, 1, 1).ChainRow(1, 0, 1);
  FullPhrase(song, 0, 40, 0);
  FullPhrase(song, 1, 50, 0);
  // The low byte is the groove number. A high byte of 0 changes the command's own channel, and the
  // 1 in 0x0103 changes all eight.
  song.Command(0, 0, 0, "GROV", 0x0003);
  song.Command(1, 2, 0, "GROV", 0x0103); // later: every channel
  rig.Start(Player::PM_SONG, false);
  rig.Tick();
  int groove = -1;
  int position = -1;
  // After one tick channel 0 has its new groove while channel 1 still has groove 0, so the first
  // command did not spread.
  Groove::GetInstance()->GetChannelData(0, &groove, &position);
  EXPECT_EQ(groove, 3);
  Groove::GetInstance()->GetChannelData(1, &groove, &position);
  EXPECT_EQ(groove, 0);
  // Channel 1 still runs on six-tick steps, so its step 2 begins at tick 12. The 15 ticks played
  // by now include it, and channels that play nothing get the groove as well.
  rig.Ticks(2 * kTicksPerStep + 2);
  for (int channel = 0; channel < 8; channel++) {
    Groove::GetInstance()->GetChannelData(channel, &groove, &position);
    EXPECT_EQ(groove, 3) << channel;
  }
}

TEST(Player, ChainModeLoopsTheChainAndPhraseModeThePhrase) {
  for (int mode : {Player::PM_CHAIN, Player::PM_PHRASE}) {
    PlayerRig rig(Samples());
    fixtures::SongWriter song = rig.Song();
    song.Cell(2, 3, 7).ChainRow(7, 0, 4).ChainRow(7, 1, 5);
    // The next song row also holds a chain, so a player that left its chain or phrase would have
    // somewhere to go and the song row check below would notice.
    song.Cell(3, 3, 8).ChainRow(8, 0, 6);
    FullPhrase(song, 4, 40, 0);
    FullPhrase(song, 5, 60, 1);
    FullPhrase(song, 6, 80, 1);
    rig.cursor.songCursorRow = 2;
    rig.cursor.songCursorChannel = 3;
    // Playback begins at chain row 1, the last of the chain. Chain mode wraps to row 0 and comes
    // back to 1, while phrase mode repeats row 1.
    rig.cursor.chainCursorRow = 1;
    rig.Start(mode, false);
    std::vector<int> chainRows;
    for (int phrase = 0; phrase < 3; phrase++) {
      // One tick begins the phrase, the row is read, and 95 more finish it. Each pass of the loop
      // thus starts exactly on a phrase boundary.
      rig.Tick();
      chainRows.push_back(rig.Position().chainPlayRow[3]);
      rig.Ticks(16 * kTicksPerStep - 1);
    }
    EXPECT_EQ(rig.Position().songPlayRow[3], 2); // never the next song row
    if (mode == Player::PM_CHAIN) {
      EXPECT_EQ(chainRows, (std::vector<int>{1, 0, 1}));
    } else {
      EXPECT_EQ(chainRows, (std::vector<int>{1, 1, 1}));
    }
    for (int channel = 0; channel < 8; channel++) {
      EXPECT_EQ(PlayerMixer::GetInstance()->IsChannelPlaying(channel), channel == 3);
    }
  }
}

TEST(Player, ImmediateRestartRestartsEveryChannelInTheSameTick) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  for (int channel = 0; channel < 3; channel++) {
    song.Cell(0, channel, channel).ChainRow(channel, 0, channel);
    song.Cell(5, channel, 10 + channel).ChainRow(10 + channel, 0, 10 + channel);
    FullPhrase(song, channel, 40 + channel, 0);
    FullPhrase(song, 10 + channel, 60 + channel, 0);
  }
  rig.Start(Player::PM_SONG, false);
  // Nine ticks leave the channels in the middle of step 1, which spans ticks 6 to 11, so the
  // restart cannot be mistaken for an ordinary step change.
  rig.Ticks(9);
  rig.cursor.songCursorRow = 5;
  rig.OnSongStartButton(0, 7, false, true);
  EXPECT_TRUE(rig.player->IsRunning());
  rig.Tick();
  // A single tick after the request has brought all three channels to row 5, step 0, with the
  // notes of phrases 10 to 12.
  for (int channel = 0; channel < 3; channel++) {
    EXPECT_EQ(rig.Position().songPlayRow[channel], 5);
    EXPECT_EQ(rig.Position().phrasePlayStep[channel], 0);
    EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(channel), 60 + channel);
  }
  // Without immediate, the song button stops.
  rig.OnSongStartButton(0, 7, false, false);
  EXPECT_FALSE(rig.player->IsRunning());
}

TEST(Player, LiveQueuesTurnIntoPhraseEndRequestsWhenRepeated) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  song.Cell(0, 0, 0).ChainRow(0, 0, 0).Cell(0, 1, 1).ChainRow(1, 0, 1);
  song.Cell(4, 0, 2).ChainRow(2, 0, 2);
  FullPhrase(song, 0, 40, 0);
  FullPhrase(song, 1, 50, 0);
  FullPhrase(song, 2, 70, 0);
  rig.player->SetSequencerMode(Player::SM_LIVE);
  rig.OnStartButton(Player::PM_SONG, false); // does nothing in live mode
  EXPECT_FALSE(rig.player->IsRunning());
  // Nothing runs yet, so this press starts channel 0 at once instead of queueing it.
  rig.OnSongStartButton(0, 0, false, false);
  EXPECT_TRUE(rig.player->IsRunning());
  EXPECT_EQ(rig.Position().playMode, Player::PM_LIVE);
  EXPECT_FALSE(PlayerMixer::GetInstance()->IsChannelPlaying(1)); // not in the range
  rig.Ticks(3);

  rig.cursor.songCursorRow = 4;
  // On a running channel the press queues the cursor's row for the end of the chain. The same
  // press again brings it forward to the end of the phrase.
  rig.OnSongStartButton(0, 0, false, false);
  EXPECT_EQ(rig.player->GetQueueState(0), Player::QS_START_AT_CHAIN_END);
  EXPECT_EQ(rig.player->GetQueuedRow(0), 4);
  rig.OnSongStartButton(0, 0, false, false);
  EXPECT_EQ(rig.player->GetQueueState(0), Player::QS_START_AT_PHRASE_END);

  rig.cursor.songCursorRow = 0;
  // Stop requests go through the same two stages. Channel 1 is not playing, so what is checked
  // here is its queue state.
  rig.OnSongStartButton(1, 1, true, false);
  EXPECT_EQ(rig.player->GetQueueState(1), Player::QS_STOP_AT_CHAIN_END);
  rig.OnSongStartButton(1, 1, true, false);
  EXPECT_EQ(rig.player->GetQueueState(1), Player::QS_STOP_AT_PHRASE_END);

  // At the end of the phrase channel 0 moves to row 4.
  rig.Ticks(16 * kTicksPerStep - 2);
  // The presses take no ticks: 3 + 94 make 97, and tick 96 is the first after the phrase. The
  // queued row has started there and its queue entry is cleared.
  EXPECT_EQ(rig.Position().songPlayRow[0], 4);
  EXPECT_EQ(rig.player->GetQueueState(0), Player::QS_NONE);
  EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(0), 70);
}

// The views blink the live queue markers on the time from the start to the last tick, read
// on the timer clock.
TEST(Player, TheStartAndEveryTickAreTimedOnTheTimerClock) {
  // A clock that moves only when the test sets it. It makes no timers and schedules no callbacks,
  // which is enough here because the test calls each tick itself.
  struct SetClock : TimerService {
    I_Timer* CreateTimer() override { return nullptr; }
    void TriggerCallback(int, void (*)(void*), void*) override {}
    int32_t GetClock() override { return now; }
    int32_t now = 0;
  } clock;
  TimerService* previous = TimerService::GetInstance();
  TimerService::Install(&clock);
  {
    // The inner block ends the rig while this clock is still installed. The previous service is
    // put back before the clock goes out of scope.
    PlayerRig rig(Samples());
    fixtures::SongWriter song = rig.Song();
    song.Cell(0, 0, 0).ChainRow(0, 0, 0);
    FullPhrase(song, 0, 40, 0);
    clock.now = 1000;
    // The start sets both times, so the span from start to last tick is zero until a tick runs.
    // The tick below makes it 370.
    rig.Start(Player::PM_SONG);
    EXPECT_EQ(rig.Position().startClock, 1000);
    EXPECT_EQ(rig.Position().lastTickClock, 1000);
    clock.now = 1370;
    rig.Tick();
    EXPECT_EQ(rig.Position().startClock, 1000);
    EXPECT_EQ(rig.Position().lastTickClock, 1370);
    // A stopped player's ticks leave the times alone.
    rig.player->Stop();
    clock.now = 2000;
    rig.Tick();
    EXPECT_EQ(rig.Position().lastTickClock, 1370);
  }
  TimerService::Install(previous);
}

TEST(Player, InstrumentTablesRunWithTheNoteAndStopWithANewInstrumentWithout) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  // The table moves on one row a tick, not one a step, so rows 0 to 2 are reached within step 0.
  // Step 1 then brings a note with instrument 1, which was given no table.
  song.Param(0, "table", 4);
  song.TableCommand(4, 0, 0, "VOLM", 0x0040);
  song.TableCommand(4, 1, 0, "VOLM", 0x0020);
  song.TableCommand(4, 2, 0, "HOP ", 0x0000);
  song.Cell(0, 0, 0).ChainRow(0, 0, 0);
  song.Step(0, 0, 40, 0).Step(0, 1, 41, 1);
  rig.Start(Player::PM_SONG, false);
  std::vector<int> rows;
  for (int tick = 0; tick < kTicksPerStep + 2; tick++) {
    rig.Tick();
    rows.push_back(rig.player->GetTablePlayback(0).GetShownPosition(0));
  }
  // Row 2 hops to row 0, which is passed on in the hop's tick; the column does not move on
  // after a hop, so row 0 comes again in the next tick.
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[1], 1);
  EXPECT_EQ(rows[2], 0);
  EXPECT_EQ(rows[3], 0);
  EXPECT_EQ(rows[4], 1);
  EXPECT_FALSE(rig.player->GetTablePlayback(0).IsRunning()); // instrument 1 has no table
}

TEST(Player, TableHopCountersJumpTheGivenNumberOfTimes) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  song.Param(0, "table", 2);
  // The high byte is how many times to jump and the low byte the row to jump to: twice to row 0.
  // The third time row 5 is reached, the column goes on to row 6.
  song.TableCommand(2, 5, 1, "HOP ", 0x0200);
  song.Cell(0, 0, 0).ChainRow(0, 0, 0).Step(0, 0, 40, 0);
  rig.Start(Player::PM_SONG, false);
  std::vector<int> rows;
  for (int tick = 0; tick < 24; tick++) {
    rig.Tick();
    // The hop is in column 1, so that column's position is the one to read.
    rows.push_back(rig.player->GetTablePlayback(0).GetShownPosition(1));
  }
  // 0-4, hop to 0; 0-4, hop to 0; 0-4, then row 6 on. The row a hop lands on is played in
  // the hop's tick and again in the next, as the hopped column does not move on.
  const std::vector<int> expected = {0, 1, 2, 3, 4, 0, 0, 1, 2, 3, 4,  0,
                                     0, 1, 2, 3, 4, 6, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(rows, expected);
}

TEST(Player, TableRetriggerTransposesTheLastNoteAndFoldsItIntoRange) {
  struct Case {
    int note;
    uint16_t parameter;
    int expected;
  };
  // The low byte is a signed transposition, 0xF4 being -12. Results out of range move by an
  // octave: 5 - 12 = -7 becomes 5, and 120 + 12 = 132 becomes 120.
  const Case cases[] = {
      {60, 0x00F4, 48}, // -12
      {60, 0x0007, 67},
      {5, 0x00F4, 5},     // below note 0: folded up an octave
      {120, 0x000C, 120}, // above 127: folded down an octave
  };
  for (const Case& c : cases) {
    PlayerRig rig(Samples());
    fixtures::SongWriter song = rig.Song();
    song.Param(0, "table", 1);
    // The command is on row 1 of the table, which runs in the second tick. The first tick plays
    // the step's own note, hence two ticks before the check.
    song.TableCommand(1, 1, 2, "IRTG", c.parameter);
    song.Cell(0, 0, 0).ChainRow(0, 0, 0).Step(0, 0, c.note, 0);
    rig.Start(Player::PM_SONG, false);
    rig.Ticks(2);
    EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(0), c.expected) << c.note;
  }
}

TEST(Player, TableCommandStartsATableAndKillInATableStopsTheNote) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  song.TableCommand(9, 0, 0, "----", 0);
  song.TableCommand(9, 2, 2, "KILL", 0x0001);
  // The parameter 0x0089 selects table 9. No instrument here has a table of its own, so the one
  // running comes from this command.
  song.Cell(0, 0, 0).ChainRow(0, 0, 0).Step(0, 0, 40, 0).Command(0, 0, 1, "TABL", 0x0089);
  rig.Start(Player::PM_SONG, false);
  rig.Ticks(3);
  EXPECT_EQ(rig.player->GetTablePlayback(0).GetTableNumber(), 9);
  EXPECT_NE(PlayerMixer::GetInstance()->GetInstrument(0), nullptr);
  rig.Tick(); // the kill set on tick 2 counts from tick 3: 2, 1, and stops the note at tick 4
  EXPECT_NE(PlayerMixer::GetInstance()->GetInstrument(0), nullptr);
  rig.Tick();
  EXPECT_EQ(PlayerMixer::GetInstance()->GetInstrument(0), nullptr);
  // The kill also clears the channel's last note, so a later reader does not find the note that
  // was stopped.
  EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(0), PlayerMixer::kNoNote);
}

TEST(Player, AnInstrumentWithoutNoteStartsNothingButStepsAnAutomatedTable) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  song.Param(0, "table", 3).Param(0, "table automation", 1);
  song.Cell(0, 0, 0).ChainRow(0, 0, 0);
  // The three steps separate the cases: note with instrument, instrument alone, and note alone.
  // Each moves the automated table on by one row, but the middle one leaves note 40 as the last
  // note.
  song.Step(0, 0, 40, 0).Step(0, 1, EMPTY_VALUE, 0).Step(0, 2, 41, EMPTY_VALUE);
  rig.Start(Player::PM_SONG, false);
  rig.Ticks(3);
  // A reference to the player's live state, so the checks after later ticks read the new positions
  // through it.
  const TablePlayback& table = rig.player->GetTablePlayback(0);
  EXPECT_TRUE(table.IsAutomated());
  EXPECT_EQ(table.GetShownPosition(0), 0); // one row per note, not per tick
  rig.Ticks(kTicksPerStep);
  EXPECT_EQ(table.GetShownPosition(0), 1);
  EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(0), 40);
  rig.Ticks(kTicksPerStep);
  EXPECT_EQ(table.GetShownPosition(0), 2);
  EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(0), 41);
}

TEST(Player, NoticesTellStartTicksAndStop) {
  PlayerRig rig(Samples());
  Notices notices;
  rig.player->AddObserver(notices);
  rig.Tick(); // stopped: ticks run but no notice
  // The song is empty, so no channel has anything to play, yet the player still runs and reports
  // its start and both ticks.
  rig.Start(Player::PM_SONG, false);
  rig.Ticks(2);
  rig.player->Stop();
  rig.player->RemoveObserver(notices);
  EXPECT_EQ(notices.events, (std::vector<int>{PET_START, PET_UPDATE, PET_UPDATE, PET_STOP}));
}

TEST(Player, AGrooveStepOfZeroLastsOneTick) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  // A length of zero is played as one tick. The groove has no other value, so the step moves on
  // with each tick.
  song.Groove(0, {0});
  song.Cell(0, 0, 0).ChainRow(0, 0, 0);
  FullPhrase(song, 0, 40, 0);
  rig.Start(Player::PM_SONG, false);
  std::vector<int> steps;
  for (int tick = 0; tick < 5; tick++) {
    rig.Tick();
    steps.push_back(rig.Position().phrasePlayStep[0]);
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Player, PlaybackStartsAtTheCursorRowPlusTheScrollOffset) {
  PlayerRig rig(Samples());
  fixtures::SongWriter song = rig.Song();
  // The song's single cell is at row 31 of channel 4, which is 21 + 10. With the cursor row or the
  // offset alone, the start would meet an empty row.
  song.Cell(31, 4, 9).ChainRow(9, 0, 9);
  FullPhrase(song, 9, 40, 0);
  rig.cursor.songCursorRow = 21;
  rig.cursor.songScrollOffset = 10;
  rig.Start(Player::PM_SONG, false);
  rig.Tick();
  EXPECT_EQ(rig.Position().songPlayRow[4], 31);
  // These hold the numbers of the chain and phrase being played, not positions within them, so
  // both are 9.
  EXPECT_EQ(rig.Position().chainPlayed[4], 9);
  EXPECT_EQ(rig.Position().phrasePlayed[4], 9);
  EXPECT_EQ(PlayerMixer::GetInstance()->GetLastNote(4), 40);
}
