/*
 * Runs the mixing service in its playback, mixdown and split modes and checks which output it
 * takes, what it writes and what makes a tick run. PlayerMixer opens and starts the graph, and a
 * tick then reaches the service as a render event from the pulled output, from a direct
 * notification or from the offline output's own thread. Such a tick advances the player observer
 * and, while rendering is on, lengthens the files. The service and PlayerMixer are shared
 * singletons, so a test sets RENDER and the installed objects before it opens the graph, and the
 * fixture's teardown stops and closes it again.
 */
#include "Audio/DummyAudioOut.h"
#include "Audio/WavFileWriter.h"
#include "Foundation/FourCC.h"
#include "System/FileSystem/Path.h"

#include "GraphFixture.h"

#include <cstring>
#include <thread>

using namespace audiotest;

namespace {

using MixerServiceTest = GraphFixture;

// The match is exact, with no folding of case and no trimming: "file" and "FILE " with a trailing
// space both fall back to playback, as a null value does, instead of failing.
TEST(MixerRenderMode, ConfigurationValuesAreCaseSensitive) {
  struct Case {
    const char* value;
    int mode;
  } cases[] = {{nullptr, MRM_PLAYBACK},  {"", MRM_PLAYBACK},          {"FILE", MRM_FILE},
               {"file", MRM_PLAYBACK},   {"FILESPLIT", MRM_FILESPLIT}, {"FILERT", MRM_FILERT},
               {"FILESPLITRT", MRM_FILESPLITRT}, {"FILE ", MRM_PLAYBACK}};
  for (const Case& c : cases) {
    // A null pointer must not be streamed as text, so the failure message puts a placeholder in
    // its place.
    EXPECT_EQ(MixerService::RenderModeOf(c.value), c.mode) << (c.value ? c.value : "(none)");
  }
}

TEST_F(MixerServiceTest, PlaybackModeUsesTheFirstOutputOfTheAudioSystem) {
  // Has to exist before OpenGraph, because the message looked for below is logged while the graph
  // opens.
  TraceCapture trace;
  OpenGraph();
  MixerService* service = MixerService::GetInstance();
  EXPECT_EQ(service->GetOut(), out);
  EXPECT_EQ(service->GetRenderMode(), MRM_PLAYBACK);
  EXPECT_TRUE(out->Contains(*service->GetMasterBus()));
  EXPECT_TRUE(trace.Contains("[AUDIO] Out initialized"));
  // Only the mixing service observes the output; it passes the device clock on to MIDI.
  EXPECT_EQ(out->CountObservers(), 1);
  // Rendering switches nothing on in this mode.
  service->StartRendering();
  EXPECT_FALSE(out->IsRendering());
  for (int bus = 0; bus < 8; bus++) {
    EXPECT_FALSE(service->GetBus(bus)->IsRendering());
  }
}

TEST_F(MixerServiceTest, WithoutAnOutputInitFailsButKeepsALock) {
  TraceCapture trace;
  audio->Empty(); // deletes the pulled output
  out = nullptr;
  EXPECT_FALSE(PlayerMixer::GetInstance()->Init(nullptr));
  EXPECT_TRUE(trace.Contains("[*ERROR*] Failed to get output"));
  MixerService* service = MixerService::GetInstance();
  EXPECT_EQ(service->GetOut(), nullptr);
  // The lock must outlive a failed Init, since callers and the fixture's teardown still go through
  // the mixer when there is no output. These calls pass if they return without touching the null
  // output.
  service->Lock();
  service->Unlock();
  service->Start(); // nothing to start
  service->Stop();
}

TEST_F(MixerServiceTest, OnlyTheRenderTickRunsATick) {
  OpenGraph();
  MixerService* service = MixerService::GetInstance();
  // The event goes straight to the service, so the pulled output adds no ticks of its own. A
  // played block must leave both the player and the sink untouched, while one render tick must
  // reach each of them exactly once.
  service->OnNotify(AudioEvent::kBlockPlayed);
  EXPECT_EQ(player.ticks, 0);
  EXPECT_TRUE(sink.tickFrames.empty());
  service->OnNotify(AudioEvent::kRenderTick);
  EXPECT_EQ(player.ticks, 1);
  EXPECT_EQ(sink.tickFrames.size(), 1u);
}

// A key value above one half moves the volume by one step: 0.6 acts and 0.5 does not. The ends
// hold, so up at 100 stays 100 and down at 0 stays 0, and an unknown command changes nothing.
TEST_F(MixerServiceTest, VolumeKeysMoveTheDeviceVolumeWithinZeroToHundred) {
  struct VolumeAudio : Audio {
    VolumeAudio() : Audio(AudioSettings{}) {}
    int GetMixerVolume() override { return volume; }
    void SetMixerVolume(int v) override { volume = v; }
    int volume = 50;
  } volumeAudio;
  // The service is expected to look up the installed Audio when a key arrives, so swapping it here
  // is enough and no graph has to be opened.
  Audio::Install(&volumeAudio);
  MixerService* service = MixerService::GetInstance();
  service->Execute(FourCC("VLUP"), 1.0f);
  EXPECT_EQ(volumeAudio.volume, 51);
  service->Execute(FourCC("VLUP"), 0.5f); // a release, or a half press, does nothing
  EXPECT_EQ(volumeAudio.volume, 51);
  service->Execute(FourCC("VLDN"), 0.6f);
  EXPECT_EQ(volumeAudio.volume, 50);
  volumeAudio.volume = 100;
  service->Execute(FourCC("VLUP"), 1.0f);
  EXPECT_EQ(volumeAudio.volume, 100);
  volumeAudio.volume = 0;
  service->Execute(FourCC("VLDN"), 1.0f);
  EXPECT_EQ(volumeAudio.volume, 0);
  service->Execute(FourCC("XXXX"), 1.0f);
  EXPECT_EQ(volumeAudio.volume, 0);
  // The local object dies when the test body ends, before TearDown runs, so the global pointer
  // must be moved off it first.
  Audio::Install(audio);
}

TEST_F(MixerServiceTest, RealTimeMixdownModeWritesTheOutputsMix) {
  ScopedFileSystem files;
  Path::SetAlias("project", "/song");
  // Set before OpenGraph because the mode takes effect during Init: the output's file name is
  // already expected right after it.
  SetConfig("RENDER", "FILERT");
  OpenGraph();
  MixerService* service = MixerService::GetInstance();
  EXPECT_EQ(out->GetFileRenderer(), "project:mixdown.wav");
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  mixer->StartInstrument(0, &instrument, 3, true);
  mixer->StartRendering();
  EXPECT_TRUE(out->IsRendering());
  out->RenderTick();
  out->RenderTick();
  mixer->StopRendering();
  EXPECT_FALSE(out->IsRendering());
  const std::string& file = files.fs.files["/song/mixdown.wav"];
  // At 120 BPM and 24 ticks a beat, a tick is 44100 * 60 / 120 / 24 = 918.75 frames. The fraction
  // carries over, giving 918 and then 919. With 4 bytes a stereo frame after a 44-byte header,
  // that makes 44 + 4 * 1837 = 7392 bytes. This must hold before the memory comparison below reads
  // that many bytes.
  ASSERT_EQ(file.size(), 44u + 4 * (918 + 919));
  // The file holds exactly what the output converted.
  EXPECT_EQ(std::memcmp(file.data() + 44, sink.samples.data(), 4 * (918 + 919)), 0);
  (void)service;
}

TEST_F(MixerServiceTest, SplitModesWriteOneFilePerChannelAllOfTheSameLength) {
  ScopedFileSystem files;
  Path::SetAlias("project", "/song");
  SetConfig("RENDER", "FILESPLITRT");
  OpenGraph();
  MixerService* service = MixerService::GetInstance();
  for (int bus = 0; bus < 8; bus++) {
    EXPECT_EQ(service->GetBus(bus)->GetFileRenderer(),
              "project:channel" + std::to_string(bus) + ".wav");
  }
  // Bus 8 comes after the eight channel buses and gets no file in the split modes.
  EXPECT_EQ(service->GetBus(8)->GetFileRenderer(), "");
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  mixer->StartInstrument(6, &instrument, 7, true);
  mixer->StartRendering();
  for (int i = 0; i < 3; i++) {
    out->RenderTick();
  }
  mixer->StopRendering();
  // Exactly eight files also means that no mixdown is written beside the channels. Silent channels
  // get a file too, so that all of them line up when loaded together.
  ASSERT_EQ(files.fs.files.size(), 8u);
  for (int bus = 0; bus < 8; bus++) {
    const std::string& file = files.fs.files["/song/channel" + std::to_string(bus) + ".wav"];
    EXPECT_EQ(file.size(), 44u + 4 * (918 + 919 + 919)) << bus;
  }
  // Channel 6 after the master volume of its bus; the others silent.
  const std::string& six = files.fs.files["/song/channel6.wav"];
  int16_t first;
  std::memcpy(&first, six.data() + 44, 2);
  // The comparison is exact: the ramp sample is raised by 15 bits, multiplied by 32700 and brought
  // back to 16 bits. A change in the rounding or in the order of these steps shows up here even
  // when it could not be heard.
  EXPECT_EQ(first, Q15::Clamp16(Q15::Mul(RampSample(7, 0) * 32768, 32700)));
  const std::string& zero = files.fs.files["/song/channel0.wav"];
  EXPECT_EQ(zero.substr(44), std::string(zero.size() - 44, '\0'));
}

TEST_F(MixerServiceTest, OfflineModesRenderThroughTheFileOnlyOutput) {
  ScopedFileSystem files;
  // No thread factory: the output's thread does not start, and the test runs its ticks.
  SysProcessFactory* factory = SysProcessFactory::GetInstance();
  SysProcessFactory::Install(nullptr);
  Path::SetAlias("project", "/song");
  SetConfig("RENDER", "FILE");
  // Init is called directly instead of through OpenGraph, which would also start the mixer. The
  // test needs the state between the two, where rendering is on but the service does not yet
  // listen to its output.
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  ASSERT_TRUE(mixer->Init(nullptr));
  MixerService* service = MixerService::GetInstance();
  ASSERT_NE(service->GetOut(), nullptr);
  EXPECT_NE(service->GetOut(), out);
  EXPECT_EQ(service->GetOut()->GetAudioDevice(), "Dummy");
  EXPECT_FALSE(service->Clipped());
  mixer->AddObserver(player);
  mixer->StartInstrument(0, &instrument, 9, true);
  mixer->StartRendering();
  // The tick a DummyOutThread runs, called here directly.
  for (int i = 0; i < 4; i++) {
    service->GetOut()->NotifyEvent(AudioEvent::kRenderTick);
  }
  EXPECT_EQ(player.ticks, 0); // not started: the service does not observe the output yet
  mixer->Start();
  for (int i = 0; i < 4; i++) {
    service->GetOut()->NotifyEvent(AudioEvent::kRenderTick);
  }
  EXPECT_EQ(player.ticks, 4);
  mixer->StopRendering();
  const std::string& file = files.fs.files["/song/mixdown.wav"];
  // Only the four ticks after Start count: 918 + 919 + 919 + 919 = 3675 frames, or 14744 bytes
  // with the header. The four notifications sent before Start must add nothing to the file.
  EXPECT_EQ(file.size(), 44u + 4 * (918 + 919 + 919 + 919));
  SysProcessFactory::Install(factory);
}

TEST_F(MixerServiceTest, OfflineThreadStartsAndStopsRepeatedly) {
  ScopedFileSystem files;
  ScopedProcessFactory threads;
  Path::SetAlias("project", "/song");
  SetConfig("RENDER", "FILESPLIT");
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  for (int round = 0; round < 5; round++) {
    // Needs no lock, because the output thread of this round has not been started and that of the
    // round before has been stopped.
    player.ticks = 0;
    ASSERT_TRUE(mixer->Init(nullptr));
    mixer->AddObserver(player);
    mixer->Start();
    // The tick count is a plain int that the output thread changes, so it is read under the
    // mixer's lock. Holding the lock across StartRendering and the read also makes sure that every
    // tick after startTick is recorded.
    mixer->Lock();
    mixer->StartRendering();
    const int startTick = player.ticks;
    mixer->Unlock();
    while (true) {
      mixer->Lock();
      int ticks = player.ticks;
      mixer->Unlock();
      if (ticks >= startTick + 3) {
        break;
      }
      // Yields with the lock released; otherwise the output thread could not run the ticks this
      // loop waits for.
      std::this_thread::yield();
    }
    // Rendering stops under the lock, hence between two ticks. A stop in the middle of a tick
    // could leave some channel files longer than others.
    mixer->Lock();
    mixer->StopRendering();
    mixer->Unlock();
    mixer->Stop();
    mixer->RemoveObserver(player);
    mixer->Close();
    // Every channel file is complete and holds whole ticks.
    size_t size = files.fs.files["/song/channel0.wav"].size();
    // Only a lower bound is possible, since the thread may run further ticks before rendering
    // stops. Three ticks of at least 918 frames give 44 + 4 * 2754 = 11060 bytes. The other
    // channels must then match the actual size exactly.
    EXPECT_GE(size, 44u + 4 * 918 * 3);
    for (int bus = 1; bus < 8; bus++) {
      EXPECT_EQ(files.fs.files["/song/channel" + std::to_string(bus) + ".wav"].size(), size);
    }
  }
}

} // namespace
