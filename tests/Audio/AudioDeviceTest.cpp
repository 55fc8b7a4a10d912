// The real output path: DINGOOAudio, AudioOutDriver, the SDL2 device with its ring and render
// thread, driven by SDL's "disk" audio driver, which writes every byte the device received to
// a file. That file must hold exactly the ticks an offline render computes, after the
// pre-buffered silence, with underruns adding only whole device blocks of silence.
#include "Audio/AudioOutDriver.h"
#include "Foundation/FourCC.h"
#include "Platform/DINGOOAudio.h"
#include "Platform/DINGOOAudioDriver.h"
#include "Platform/SDLProcessFactory.h"

#include "DeviceTestSupport.h"
#include "GraphFixture.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace audiotest;

namespace {

// The sequencer's stand-in: a new note on channel 0 every 5 ticks and on channel 5 every 7,
// so every tick has sound and the ticks differ.
void PlayScore(int tick) {
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  static RampInstrument* instrument = new RampInstrument();
  if (tick % 5 == 0) {
    mixer->StartInstrument(0, instrument, static_cast<unsigned char>(10 + tick % 50), true);
  }
  if (tick % 7 == 0) {
    mixer->StartInstrument(5, instrument, static_cast<unsigned char>(70 - tick % 30), true);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AudioDeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    char name[] = "/tmp/velmora-disk-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    diskFile = name;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
    SetConfig("RENDER", "");
    previousFactory = SysProcessFactory::GetInstance();
    SysProcessFactory::Install(&threads);
    previousAudio = Audio::GetInstance();
    previousMidi = MidiService::GetInstance();
    MidiService::Install(&midi);
    audio = new DINGOOAudio(AudioSettings{"", "", 1024, 8});
    audio->Init();
    Audio::Install(audio);
    SyncMaster::GetInstance()->SetTempo(120);
    SyncMaster::GetInstance()->Reset();
  }

  void TearDown() override {
    Audio::Install(previousAudio);
    delete audio;
    MidiService::Install(previousMidi);
    SysProcessFactory::Install(previousFactory);
    std::remove(diskFile.c_str());
    unsetenv("SDL_DISKAUDIODELAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  SDLAudioDriver* Driver() {
    return static_cast<SDLAudioDriver*>(
        static_cast<AudioOutDriver*>(audio->GetFirst())->GetDriver());
  }

  // Plays until the device has taken `entries` ring entries, then stops the output. A
  // device that does not get there in time fails the test; a stop that does not return ends
  // the program.
  void PlayEntries(long entries) {
    PlayerMixer* mixer = PlayerMixer::GetInstance();
    devicetest::Watchdog watchdog("starting and stopping the output", 120);
    mixer->Start();
    EXPECT_TRUE(devicetest::WaitUntil([&] { return Driver()->GetEntriesTaken() >= entries; }, 60))
        << "the device took " << Driver()->GetEntriesTaken() << " of " << entries << " entries";
    mixer->Stop();
  }

  void CheckDeviceStreamEqualsOfflineRender(long entries) {
    PlayerMixer* mixer = PlayerMixer::GetInstance();
    ASSERT_TRUE(mixer->Init(nullptr));
    MixerService::GetInstance()->SetMasterVolume(100);
    player.onTick = PlayScore;
    mixer->AddObserver(player);
    const int block = Driver()->GetBlockSize();
    ASSERT_EQ(block, 4096);
    PlayEntries(entries);
    const long taken = Driver()->GetEntriesTaken();
    const int underruns = Driver()->GetUnderrunCount();
    const std::vector<devicetest::UnderrunRun> underrunRuns = devicetest::UnderrunRuns(*Driver());
    RecordProperty("underruns", underruns);
    RecordProperty("entries", static_cast<int>(taken));
    mixer->RemoveObserver(player);
    for (int i = 0; i < 8; i++) {
      mixer->StopChannel(i);
    }
    mixer->Close();
    audio->Close(); // the disk driver completes its file
    const std::string received = ReadFile(diskFile);
    ASSERT_EQ(received.size() % block, 0u);

    // The same ticks rendered offline, through a pulled output.
    const long ticks = taken - 8;
    ASSERT_GT(ticks, 10);
    Audio offline(AudioSettings{});
    auto* pulled = new PulledAudioOut();
    offline.Insert(pulled);
    Audio::Install(&offline);
    CaptureSink sink;
    pulled->SetSink(&sink);
    SyncMaster::GetInstance()->Reset();
    TickObserver offlinePlayer;
    offlinePlayer.onTick = PlayScore;
    ASSERT_TRUE(mixer->Init(nullptr));
    MixerService::GetInstance()->SetMasterVolume(100);
    mixer->AddObserver(offlinePlayer);
    mixer->Start();
    std::string expected;
    size_t lastTickStart = 0; // where the last tick begins in expected
    for (long t = 0; t < ticks; t++) {
      const size_t before = sink.samples.size();
      lastTickStart = expected.size();
      pulled->RenderTick();
      expected.append(reinterpret_cast<const char*>(sink.samples.data() + before),
                      (sink.samples.size() - before) * 2);
      // Underruns after this tick was taken insert whole device blocks of silence.
      for (const devicetest::UnderrunRun& run : underrunRuns) {
        if (run.entry == 9 + t) {
          expected.append(static_cast<size_t>(run.blocks) * block, '\0');
        }
      }
    }
    mixer->RemoveObserver(offlinePlayer);
    for (int i = 0; i < 8; i++) {
      mixer->StopChannel(i);
    }
    mixer->Stop();
    mixer->Close();
    Audio::Install(audio);

    // Before the first tick: the paused device's silence, the 8 pre-buffered blocks and any
    // underrun before tick 0 arrived; all whole blocks of zeros. Tick 0 starts with sound.
    size_t start = 0;
    while (start < received.size() && received[start] == 0) {
      start++;
    }
    ASSERT_LT(start, received.size());
    start -= start % 4;
    EXPECT_EQ(start % block, 0u);
    EXPECT_GE(start, 8u * block);
    const std::string played = received.substr(start);
    size_t common = std::min(played.size(), expected.size());
    EXPECT_GT(common, expected.size() / 2);
    size_t firstDifference = 0;
    while (firstDifference < common && played[firstDifference] == expected[firstDifference]) {
      firstDifference++;
    }
    // Stopping ends the render thread first and pauses the device after it: when the device
    // had taken the last tick but not yet played all of it, the rest is never played. The
    // stream then ends inside that last tick, at the end of a device block, and only silence
    // follows; everything before it is still the render.
    if (firstDifference < common && firstDifference >= lastTickStart &&
        (start + firstDifference) % block == 0 &&
        played.find_first_not_of('\0', firstDifference) == std::string::npos) {
      common = firstDifference;
    }
    std::string positions;
    for (const devicetest::UnderrunRun& run : underrunRuns) {
      positions += std::to_string(run.entry) + "x" + std::to_string(run.blocks) + " ";
    }
    EXPECT_EQ(firstDifference, common)
        << "device stream differs from the offline render at byte " << firstDifference << " of "
        << common << "; entries taken " << taken << ", underruns after entries " << positions;
    // After the last block played, the paused device writes only silence.
    EXPECT_EQ(played.find_first_not_of('\0', common), std::string::npos);
  }

  std::string diskFile;
  SDLProcessFactory threads;
  SysProcessFactory* previousFactory = nullptr;
  Audio* previousAudio = nullptr;
  MidiService* previousMidi = nullptr;
  MidiService midi;
  DINGOOAudio* audio = nullptr;
  TickObserver player;
};

TEST_F(AudioDeviceTest, RealTimeDeviceStreamIsTheOfflineRender) {
  CheckDeviceStreamEqualsOfflineRender(40);
}

TEST_F(AudioDeviceTest, AFastDeviceUnderrunsOnlyByWholeBlocksOfSilence) {
  // Without the disk driver's pause the device asks for blocks far faster than ticks are
  // rendered, so underruns happen; the stream still holds every tick, in order.
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  CheckDeviceStreamEqualsOfflineRender(30);
}

TEST_F(AudioDeviceTest, StartStopAndCloseReopenCycles) {
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  player.onTick = PlayScore;
  for (int project = 0; project < 3; project++) {
    ASSERT_TRUE(mixer->Init(nullptr));
    mixer->AddObserver(player);
    for (int run = 0; run < 4; run++) {
      // Each start pre-buffers again on the open device.
      PlayEntries(12);
      EXPECT_GE(Driver()->GetEntriesTaken(), 12);
    }
    mixer->RemoveObserver(player);
    for (int i = 0; i < 8; i++) {
      mixer->StopChannel(i);
    }
    mixer->Close();
  }
  EXPECT_GT(player.ticks, 0);
}

TEST_F(AudioDeviceTest, WithoutPreBufferingTheFirstTickIsStillRendered) {
  delete audio;
  audio = new DINGOOAudio(AudioSettings{"", "", 1024, 0});
  audio->Init();
  Audio::Install(audio);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  ASSERT_TRUE(mixer->Init(nullptr));
  mixer->AddObserver(player);
  PlayEntries(5);
  EXPECT_GE(player.ticks, 5);
  mixer->RemoveObserver(player);
  mixer->Close();
}

TEST_F(AudioDeviceTest, TheVolumeStartsAt65AndTheMixerDeviceIsOptional) {
  TraceCapture trace;
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  ASSERT_TRUE(mixer->Init(nullptr));
  auto* driver = static_cast<DINGOOAudioDriver*>(Driver());
  if (!driver->HasMixerDevice()) {
    EXPECT_TRUE(trace.Contains("[*ERROR*] Can t open volume mixer"));
  }
  EXPECT_EQ(audio->GetMixerVolume(), 65);
  MixerService::GetInstance()->Execute(FourCC("VLUP"), 1.0f);
  EXPECT_EQ(audio->GetMixerVolume(), 66);
  EXPECT_TRUE(trace.Contains("[-D-] Setting volume to 66"));
  mixer->Close();
}

TEST_F(AudioDeviceTest, AFailingDeviceLeavesTheGraphUnattached) {
  TraceCapture trace;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(PlayerMixer::GetInstance()->Init(nullptr));
  EXPECT_TRUE(trace.Contains("[*ERROR*] Failed to get output"));
  bool logged = false;
  for (const std::string& line : trace.lines) {
    logged = logged || line.rfind("[*ERROR*] Couldn't open sdl audio: ", 0) == 0;
  }
  EXPECT_TRUE(logged);
  PlayerMixer::GetInstance()->Close();
}

// The configuration reaches the device: "AUDIODEVICE" chooses it (a name SDL does not know
// fails the output, with the name in the log line; SDL's own name of the default device
// opens it), "AUDIOBUFFERSIZE" and "AUDIOPREBUFFERCOUNT" set its block and the silence queued
// ahead; what was obtained is logged with the latency it gives.
TEST_F(AudioDeviceTest, TheConfiguredDeviceAndBuffersAreTheOnesOpened) {
  struct Case {
    const char* device;
    const char* bufferSize;
    const char* preBuffers;
    bool opens;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no such device", "1024", "8", false,
       {"[*ERROR*] Couldn't open sdl audio device no such device: No such device"}},
      {"System audio output device", "1024", "8", true,
       {"[AUDIO] Opened device System audio output device of driver dummy: 44100 Hz, 2 "
        "channels, 1024 frames per block",
        "[AUDIO] Latency about 208 ms: 8 blocks of 1024 frames queued ahead"}},
      {"", "256", "2", true,
       {"[AUDIO] Opened device (default) of driver dummy: 44100 Hz, 2 channels, 256 frames "
        "per block",
        "[AUDIO] Latency about 17 ms: 2 blocks of 256 frames queued ahead"}},
  };
  // The dummy driver knows one device by name (the disk driver takes any name for a file).
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    TraceCapture trace;
    SetConfig("AUDIODEVICE", c.device);
    SetConfig("AUDIOBUFFERSIZE", c.bufferSize);
    SetConfig("AUDIOPREBUFFERCOUNT", c.preBuffers);
    DINGOOAudio chosen(AudioSettings{"", "", 1024, 8});
    chosen.Init();
    Audio::Install(&chosen);
    EXPECT_EQ(PlayerMixer::GetInstance()->Init(nullptr), c.opens);
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(trace.Contains(line)) << line;
    }
    PlayerMixer::GetInstance()->Close();
    Audio::Install(audio);
  }
  SetConfig("AUDIODEVICE", "");
  SetConfig("AUDIOBUFFERSIZE", "1024");
  SetConfig("AUDIOPREBUFFERCOUNT", "8");
}

} // namespace
