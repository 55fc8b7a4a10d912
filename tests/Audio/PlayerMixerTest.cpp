/*
 * Drives the audio graph one tick at a time and compares the captured samples, volumes and channel
 * state with values computed by hand. OpenGraph must come first in a test; RenderTick then
 * notifies the player, mixes the channels through their buses into the master bus, and leaves
 * interleaved stereo samples in the sink. The mixer and its service are singletons, so the tests
 * reach the same objects the graph uses. Expected samples are rebuilt from RampSample, a function
 * of note and frame position, which makes a lost or repeated frame visible.
 */
#include "Audio/Mixer.h"
#include "Model/Project/Project.h"

#include "GraphFixture.h"

using namespace audiotest;

namespace {

using PlayerMixerTest = GraphFixture;

// Narrows a mixed sum to 16 bits by saturation. Saturate16 needs the clipped flag, but its result
// is not used here.
int16_t Expected(int32_t sum) {
  bool clipped = false;
  return Q15::Saturate16(sum, clipped);
}

TEST_F(PlayerMixerTest, OneTickRunsThePlayerThenMixesTheChannelsAtMasterVolume) {
  OpenGraph();
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  // Starting the notes inside tick 0 proves the order: they are expected from frame 0 on, so the
  // player has to run before the channels are mixed.
  player.onTick = [&](int tick) {
    if (tick == 0) {
      EXPECT_TRUE(mixer->StartInstrument(0, &instrument, 10, true));
      EXPECT_TRUE(mixer->StartInstrument(3, &instrument, 20, false));
    }
  };
  MixerService::GetInstance()->SetMasterVolume(100);

  // 120 BPM: 918.75 frames per tick, the fraction carried.
  EXPECT_EQ(out->RenderTick(), 918);
  // 0.75 frames are left from the first tick, so 0.75 + 918.75 = 919.5 gives 919 here and leaves
  // 0.5.
  EXPECT_EQ(out->RenderTick(), 919);
  EXPECT_EQ(player.ticks, 2);
  ASSERT_EQ(sink.samples.size(), 2u * (918 + 919));
  for (int k = 0; k < 918 + 919; k++) {
    // Volume 100 becomes a bus gain of 100 * 327 = 32700, just under unity (32768). Each channel
    // is scaled by itself, since the gain sits on its bus; scaling the sum could round
    // differently.
    int32_t a = Q15::Mul(RampSample(10, k) * 32768, 32700);
    int32_t b = Q15::Mul(RampSample(20, k) * 32768, 32700);
    ASSERT_EQ(sink.samples[2 * k], Expected(a + b)) << k;
    // The right channel is the negated ramp, so swapped or duplicated sides fail.
    ASSERT_EQ(sink.samples[2 * k + 1], Expected(Q15::Mul(-RampSample(10, k) * 32768, 32700) +
                                                Q15::Mul(-RampSample(20, k) * 32768, 32700)))
        << k;
  }
  EXPECT_EQ(instrument.calls, (std::vector<std::string>{"start 0 10 new", "start 3 20 old"}));
}

TEST_F(PlayerMixerTest, ATickWithoutInstrumentsIsSilence) {
  OpenGraph();
  EXPECT_EQ(out->RenderTick(), 918);
  EXPECT_FALSE(out->HasSound());
  EXPECT_EQ(sink.samples, std::vector<int16_t>(2 * 918, 0));
}

TEST_F(PlayerMixerTest, MasterVolumeComesFromTheProjectEveryTick) {
  Project project;
  project.FindVariable(VAR_MASTERVOL)->SetInt(50);
  OpenGraph(&project);
  PlayerMixer::GetInstance()->StartInstrument(1, &instrument, 30, true);
  out->RenderTick();
  for (int bus = 0; bus < MixerService::kBusCount; bus++) {
    EXPECT_EQ(MixerService::GetInstance()->GetBus(bus)->GetVolume(), 50 * 327);
  }
  // Master bus and output stay at unity, so the volume is applied once, on the buses: 50 * 327 =
  // 16350.
  EXPECT_EQ(MixerService::GetInstance()->GetMasterBus()->GetVolume(), 0x8000);
  EXPECT_EQ(out->GetVolume(), 0x8000);
  EXPECT_EQ(sink.samples[0], Expected(Q15::Mul(RampSample(30, 0) * 32768, 50 * 327)));

  // Master volume 0 silences every bus but the graph still reports sound.
  project.FindVariable(VAR_MASTERVOL)->SetInt(0);
  out->RenderTick();
  EXPECT_TRUE(out->HasSound());
  EXPECT_EQ(sink.samples.back(), 0);
}

TEST_F(PlayerMixerTest, AMutedChannelAdvancesButIsNotHeard) {
  OpenGraph();
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  mixer->StartInstrument(2, &instrument, 40, true);
  mixer->SetChannelMute(2, true);
  out->RenderTick();
  EXPECT_FALSE(out->HasSound());
  EXPECT_EQ(instrument.position[2], 918);
  mixer->SetChannelMute(2, false);
  // Index of the second tick's first left sample, 2 * 918 = 1836.
  const size_t before = sink.samples.size();
  out->RenderTick();
  EXPECT_TRUE(out->HasSound());
  // Unmuting resumes at the advanced position.
  EXPECT_EQ(sink.samples[before], Expected(Q15::Mul(RampSample(40, 918) * 32768, 32700)));
  EXPECT_FALSE(mixer->IsChannelMuted(2));
  mixer->SetChannelMute(2, true);
  EXPECT_TRUE(mixer->IsChannelMuted(2));
  EXPECT_EQ(mixer->GetLastNote(2), 40);
}

TEST_F(PlayerMixerTest, StartStopsThePreviousInstrumentAndKeepsOnlyAStartedOne) {
  OpenGraph();
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  RampInstrument other;
  other.refuseStart = true;
  EXPECT_TRUE(mixer->StartInstrument(4, &instrument, 50, true));
  EXPECT_EQ(mixer->GetInstrument(4), &instrument);
  EXPECT_FALSE(mixer->StartInstrument(4, &other, 51, true));
  EXPECT_EQ(instrument.calls.back(), "stop 4");
  EXPECT_EQ(mixer->GetInstrument(4), nullptr);
  // The last instrument and note are those asked for, started or not.
  EXPECT_EQ(mixer->GetLastInstrument(4), &other);
  EXPECT_EQ(mixer->GetLastNote(4), 51);

  mixer->StartInstrument(4, &instrument, 52, false);
  // The playing flag is separate from the instrument: StopInstrument clears the note but leaves
  // the flag set, and StopChannel clears it.
  mixer->SetChannelPlaying(4);
  mixer->StopInstrument(4);
  EXPECT_EQ(mixer->GetLastNote(4), PlayerMixer::kNoNote);
  EXPECT_TRUE(mixer->IsChannelPlaying(4));
  mixer->StopChannel(4);
  EXPECT_FALSE(mixer->IsChannelPlaying(4));
  EXPECT_EQ(instrument.calls.back(), "stop 4");
}

TEST_F(PlayerMixerTest, ChannelsRenderWithTheTableTickFlag) {
  OpenGraph();
  SyncMaster* sync = SyncMaster::GetInstance();
  sync->SetTableRatio(2);
  PlayerMixer::GetInstance()->StartInstrument(0, &instrument, 1, true);
  player.onTick = [&](int tick) {
    // Tick 0 renders at the starting position, and later ticks advance first. With ratio 2 the
    // flag is therefore true on ticks 0 and 2.
    if (tick > 0) {
      sync->NextTick();
    }
  };
  for (int i = 0; i < 4; i++) {
    out->RenderTick();
  }
  EXPECT_EQ(instrument.updateTicks, (std::vector<bool>{true, false, true, false}));
}

TEST_F(PlayerMixerTest, ChannelsStayOnTheirBusesTickAfterTick) {
  OpenGraph();
  MixerService* service = MixerService::GetInstance();
  for (int i = 0; i < 3; i++) {
    out->RenderTick();
  }
  for (int channel = 0; channel < 8; channel++) {
    PlayerChannel& c = PlayerMixer::GetInstance()->GetChannel(channel);
    EXPECT_EQ(c.GetMixBus(), Mixer::GetInstance()->GetBus(channel));
    // Still one after three ticks, so rendering does not insert a channel again.
    EXPECT_EQ(service->GetBus(channel)->Size(), 1);
    EXPECT_TRUE(service->GetBus(channel)->Contains(c));
  }
  EXPECT_EQ(service->GetBus(8)->Size(), 1); // the streamer
  EXPECT_EQ(service->GetBus(9)->Size(), 0);
  EXPECT_EQ(service->GetMasterBus()->Size(), 10);
}

TEST_F(PlayerMixerTest, TheLastNoteIsKeptUntilTheInstrumentStops) {
  OpenGraph();
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  EXPECT_EQ(mixer->GetLastNote(5), PlayerMixer::kNoNote);
  mixer->StartInstrument(5, &instrument, 127, true);
  EXPECT_EQ(mixer->GetLastNote(5), 127);
  mixer->StopInstrument(5);
  EXPECT_EQ(mixer->GetLastNote(5), PlayerMixer::kNoNote);
}

TEST_F(PlayerMixerTest, CloseTakesTheGraphApartAndAReopenWorks) {
  // Every round expects 918 frames: a 0.75 fraction surviving Close would make the second round's
  // tick 919.
  for (int round = 0; round < 3; round++) {
    OpenGraph();
    PlayerMixer::GetInstance()->StartInstrument(0, &instrument, 12, true);
    EXPECT_EQ(out->RenderTick(), round == 0 ? 918 : 918);
    EXPECT_TRUE(out->HasSound());
    PlayerMixer* mixer = PlayerMixer::GetInstance();
    mixer->RemoveObserver(player);
    mixer->StopChannel(0);
    mixer->Stop();
    mixer->Close();
    MixerService* service = MixerService::GetInstance();
    EXPECT_EQ(service->GetOut(), nullptr);
    EXPECT_EQ(service->GetMasterBus()->Size(), 0);
    for (int bus = 0; bus < MixerService::kBusCount; bus++) {
      EXPECT_EQ(service->GetBus(bus)->Size(), 0);
    }
    EXPECT_EQ(out->Size(), 0);
    EXPECT_EQ(out->CountObservers(), 0);
  }
}

} // namespace
