// MIDI instruments played by the real player through the real sound device and the serial
// MIDI output: a project folder opened through the loader, the console's audio on SDL's disk
// driver at the device's own pace, the serial device on a pseudo-terminal. The bytes read from
// the other end of the terminal must be exactly the stream the song makes: start, one clock
// per tick, channel volumes, notes and their lengths, controllers, program changes, the notes
// released when the song's STOP ends playback, stop, and clocks after it while the project
// stays open; every message whole, each with its status byte. Also without sync messages, and
// a terminal that goes away in the middle of the song.
#include "Audio/Audio.h"
#include "Midi/MidiService.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/ProjectLoader.h"
#include "Platform/DINGOOAudio.h"
#include "Platform/Midi/DINGOOSerialMidiDevice.h"
#include "Platform/SDLProcessFactory.h"
#include "Player/Player.h"
#include "Player/PlayerNotice.h"
#include "Player/SampleEngine.h"
#include "ProjectFixtures.h"

#include "DeviceTestSupport.h"
#include "GraphFixture.h"
#include "MidiTestSupport.h"
#include "PseudoTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLead = 0x80; // MIDI channel 1: notes of three ticks, volume 0x80
constexpr int kBass = 0x81; // MIDI channel 2: held notes, full volume

// Counts the player's song ticks (render thread).
struct TickWatch : I_Observer {
  void Update(Observable&, void* data) override {
    const auto* notice = static_cast<const PlayerNotice*>(data);
    if (notice != nullptr && notice->event == PET_UPDATE) {
      songTicks.fetch_add(1, std::memory_order_relaxed);
    }
  }
  std::atomic<long> songTicks{0};
};

// Counts every tick the output renders, the song playing or not (render thread).
struct OutputTicks : AudioEventObserver {
  void OnNotify(const AudioEvent& event) override {
    if (event == AudioEvent::kRenderTick) {
      ticks.fetch_add(1, std::memory_order_relaxed);
    }
  }
  std::atomic<long> ticks{0};
};

// Two channels of MIDI instruments, six ticks a step at 250 BPM (10 ms a tick). The lead
// plays 60 with a program change, then 62 with a controller, each three ticks long; the bass
// holds 48, then 50, which releases 48 first. Step 3 of the lead's phrase stops the song.
bool WriteMidiSong(const std::string& folder) {
  if (!fixtures::WriteProjectFolder(folder, {})) {
    return false;
  }
  std::unique_ptr<Project> project = fixtures::OpenProject(folder);
  if (project == nullptr) {
    return false;
  }
  fixtures::SongWriter song(*project);
  song.ProjectParam("tempo", 250);
  song.Param(kLead, "note length", 3).Param(kLead, "volume", 0x80);
  song.Cell(0, 0, 0).ChainRow(0, 0, 0);
  song.Step(0, 0, 60, kLead).Command(0, 0, 0, "MDPG", 0x0005);
  song.Step(0, 1, 62, kLead).Command(0, 1, 0, "MDCC", 0x8A22);
  song.Command(0, 3, 0, "STOP", 0);
  song.Cell(0, 1, 1).ChainRow(1, 0, 1);
  song.Step(1, 0, 48, kBass).Step(1, 2, 50, kBass);
  const Result saved = PersistencyService::GetInstance()->Save();
  fixtures::CloseProject(project);
  return !saved.Failed();
}

class MidiPlaybackTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(terminal.IsOpen());
    ASSERT_TRUE(WriteMidiSong(folder.Path()));
    audiotest::SetConfig("RENDER", "");
    audiotest::SetConfig("MIDISERIALPORT", terminal.Path());
    previousFactory = SysProcessFactory::GetInstance();
    SysProcessFactory::Install(&threads);
    previousAudio = Audio::GetInstance();
    previousMidi = MidiService::GetInstance();
  }

  void TearDown() override {
    Audio::Install(previousAudio);
    MidiService::Install(previousMidi);
    SysProcessFactory::Install(previousFactory);
    miditest::RemoveKey("MIDISERIALPORT");
    miditest::RemoveKey("MIDISENDSYNC");
  }

  // Opens the project on the device with the serial output chosen, starts the song as START
  // in the song view does, and waits until the song's STOP ended playback (or, with
  // `closeAfter`, closes the terminal's other end after that many song ticks and lets the
  // song go on). The project stays open for `idleTicks` more ticks; then the player closes,
  // which stops the output and the MIDI service. Everything the terminal received.
  std::vector<uint8_t> Play(long closeAfter = -1, long idleTicks = 6) {
    devicetest::DiskAudio disk;
    DINGOOAudio audio(AudioSettings{"", "", 1024, 8});
    audio.Init();
    Audio::Install(&audio);
    OutputTicks outputTicks;
    audio.GetFirst()->AddObserver(outputTicks);
    MidiService midi;
    midi.Insert(new DINGOOSerialMidiDevice());
    MidiService::Install(&midi);
    SampleEngine::Install().ResetAll();
    std::unique_ptr<Project> project = fixtures::OpenProject(folder.Path());
    EXPECT_NE(project, nullptr);
    if (project == nullptr) {
      return {};
    }
    midi.SetDeviceName(DINGOOSerialMidiDevice::kName);
    Player* player = Player::GetInstance();
    TickWatch watch;
    player->AddObserver(watch);
    std::vector<uint8_t> received;
    testing::internal::CaptureStdout();
    {
      devicetest::Watchdog watchdog("playing MIDI on the device", 60);
      EXPECT_TRUE(player->Init(project.get()));
      player->SetSequencerMode(Player::SM_SONG);
      player->OnSongStartButton(0, 0, 7, false, false);
      EXPECT_TRUE(midi.HasOutput());
      if (closeAfter >= 0) {
        EXPECT_TRUE(devicetest::WaitUntil([&] { return watch.songTicks >= closeAfter; }, 20));
        received = terminal.Read(0.05, 0.2);
        terminal.CloseController();
        // The device notices at its next write; the main loop's work is done here.
        EXPECT_TRUE(devicetest::WaitUntil(
            [&] {
              midi.ProcessPending();
              return !midi.HasOutput();
            },
            20));
      }
      EXPECT_TRUE(devicetest::WaitUntil([&] { return !player->IsRunning(); }, 20));
      const long ticks = outputTicks.ticks;
      EXPECT_TRUE(
          devicetest::WaitUntil([&] { return outputTicks.ticks >= ticks + idleTicks; }, 20));
      player->Close();
    }
    testing::internal::GetCapturedStdout();
    const std::vector<uint8_t> rest = terminal.Read(0.1, 5.0);
    received.insert(received.end(), rest.begin(), rest.end());
    player->RemoveObserver(watch);
    audio.GetFirst()->RemoveObserver(outputTicks);
    fixtures::CloseProject(project);
    MidiService::Install(previousMidi);
    Audio::Install(previousAudio);
    return received;
  }

  serialtest::PseudoTerminal terminal;
  fixtures::TempFolder folder{"velmora-midi"};
  SDLProcessFactory threads;
  miditest::StatusLines status;
  SysProcessFactory* previousFactory = nullptr;
  Audio* previousAudio = nullptr;
  MidiService* previousMidi = nullptr;
};

// The stream up to the stop, and the clocks that follow it: whatever number of ticks the
// project stayed open, nothing but clocks.
void ExpectSongThenClocks(const std::string& received, const std::string& song) {
  ASSERT_GE(received.size(), song.size()) << received.substr(0, 400);
  EXPECT_EQ(received.substr(0, song.size()), song);
  const std::string after = received.substr(song.size());
  for (size_t i = 0; i < after.size(); i += 3) {
    ASSERT_EQ(after.substr(i, 3), " F8") << "after the stop: " << after.substr(0, 60);
  }
  EXPECT_FALSE(after.empty()) << "no clock after the stop";
}

// The clocks of `count` ticks without other messages.
std::string Clocks(int count) {
  std::string text;
  for (int i = 0; i < count; i++) {
    text += " F8";
  }
  return text;
}

TEST_F(MidiPlaybackTest, TheTerminalReceivesTheSongsMessagesTickByTick) {
  const std::string received = miditest::Wire(Play());
  const std::string song =
      // START opens the output and sends the start.
      "FA"
      // Tick 0: the clock, both channels' volumes as their notes start, the step's program
      // change, then the notes.
      " F8 B0 07 40 B1 07 7F C0 05 90 3C 7F 91 30 7F" +
      // The lead's note of three ticks ends in tick 2.
      Clocks(2) + " 80 3C 00" + Clocks(3) +
      // Tick 6, step 1: the note-off before the new note, its volume, the controller
      // (0x8A22 keeps 7 bits of each byte), the note.
      " F8 80 3C 00 B0 07 40 B0 0A 22 90 3E 7F" + Clocks(2) + " 80 3E 00" + Clocks(3) +
      // Tick 12, step 2: the bass's note-off before its next volume and note.
      " F8 81 30 00 B1 07 7F 91 32 7F" + Clocks(5) +
      // Tick 18, step 3: STOP releases both channels' last notes, then the stop.
      " F8 80 3E 00 81 32 00 FC";
  ExpectSongThenClocks(received, song);
}

TEST_F(MidiPlaybackTest, WithoutSyncOnlyTheInstrumentsMessagesLeave) {
  audiotest::SetConfig("MIDISENDSYNC", "NO");
  const std::string received = miditest::Wire(Play());
  EXPECT_EQ(received, "B0 07 40 B1 07 7F C0 05 90 3C 7F 91 30 7F 80 3C 00"
                      " 80 3C 00 B0 07 40 B0 0A 22 90 3E 7F 80 3E 00"
                      " 81 30 00 B1 07 7F 91 32 7F 80 3E 00 81 32 00");
}

TEST_F(MidiPlaybackTest, ATerminalClosedMidSongClosesTheOutputAndPlaybackGoesOn) {
  miditest::LogLines log;
  const std::vector<uint8_t> received = Play(8);
  // What arrived before the close was the song's start.
  EXPECT_EQ(miditest::Wire(received).substr(0, 26), "FA F8 B0 07 40 B1 07 7F C0");
  EXPECT_EQ(log.Count("[MIDI] Lost RS-97 Serial ("), 1);
  EXPECT_EQ(std::count(status.lines.begin(), status.lines.end(), "MIDI output lost: RS-97 Serial"),
            1);
}

} // namespace
