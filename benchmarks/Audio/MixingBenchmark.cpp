// The mixing and output overhead of one tick, without the voices: eight channels whose
// "instrument" only fills its buffer, summed through the ten buses, the master bus and the
// output, converted to 16 bits and handed on. Reported as output frames per second.
#include "Audio/Audio.h"
#include "Audio/AudioDriver.h"
#include "Audio/AudioMixer.h"
#include "Audio/FixedPoint.h"
#include "Audio/MixerService.h"
#include "Audio/PlayerMixer.h"
#include "Audio/PulledAudioOut.h"
#include "Model/Instruments/I_Instrument.h"
#include "Model/Project/SyncMaster.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The cheapest voice there is: a constant per channel.
class FillInstrument : public I_Instrument {
public:
  bool Init() override { return true; }
  bool Start(int, unsigned char, bool) override { return true; }
  void Stop(int) override {}
  void OnStart() override {}
  bool Render(int channel, int32_t* buffer, int size, bool) override {
    const int32_t value = (channel + 1) * 1000 * 32768;
    for (int i = 0; i < 2 * size; i++) {
      buffer[i] = value;
    }
    return true;
  }
  bool IsInitialized() override { return true; }
  bool IsEmpty() override { return false; }
  InstrumentType GetType() override { return IT_SAMPLE; }
  const char* GetName() override { return "fill"; }
  void ProcessCommand(int, uint32_t, unsigned short) override {}
  void Purge() override {}
  int GetTable() override { return -1; }
  bool GetTableAutomation() override { return false; }
  void GetTableState(TableSaveState&) override {}
  void SetTableState(const TableSaveState&) override {}
};

class Module : public AudioModule {
public:
  bool Render(int32_t* buffer, int frameCount) override {
    for (int i = 0; i < 2 * frameCount; i++) {
      buffer[i] = 12345 * 32768;
    }
    return true;
  }
};

// One node summing `children` modules at a gain below unity.
void BM_MixerNode(benchmark::State& state) {
  const int children = static_cast<int>(state.range(0));
  const int frames = 919;
  AudioMixer mixer("bench");
  std::vector<Module> modules(children);
  for (Module& m : modules) {
    mixer.Insert(m);
  }
  mixer.SetVolume(32700);
  std::vector<int32_t> buffer(2 * frames);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mixer.Render(buffer.data(), frames));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_MixerNode)->Arg(1)->Arg(8);

void BM_ConvertTo16(benchmark::State& state) {
  const int frames = 919;
  std::vector<int32_t> mix(2 * frames);
  for (int i = 0; i < 2 * frames; i++) {
    mix[i] = (i * 7919 % 65536 - 32768) * 32768;
  }
  std::vector<int16_t> out(2 * frames);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ConvertTickTo16(mix.data(), frames, true, true, out.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_ConvertTo16);

struct NullSink : I_TickSink {
  void AddTick(const int16_t* frames, int frameCount, bool clipped) override {
    benchmark::DoNotOptimize(frames);
    benchmark::DoNotOptimize(frameCount);
    benchmark::DoNotOptimize(clipped);
  }
};

// A whole tick of the graph at 120 BPM with eight sounding channels: the mixing service's
// notification, the player mixer's bookkeeping, buses, master, output and conversion.
void BM_GraphTick(benchmark::State& state) {
  Audio audio{AudioSettings{}};
  auto* out = new PulledAudioOut();
  audio.Insert(out);
  Audio::Install(&audio);
  NullSink sink;
  out->SetSink(&sink);
  SyncMaster::GetInstance()->SetTempo(120);
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  mixer->Init(nullptr);
  mixer->Start();
  MixerService::GetInstance()->SetMasterVolume(100);
  FillInstrument instrument;
  for (int i = 0; i < 8; i++) {
    mixer->StartInstrument(i, &instrument, 60, true);
  }
  int64_t frames = 0;
  for (auto _ : state) {
    frames += out->RenderTick();
  }
  state.SetItemsProcessed(frames);
  for (int i = 0; i < 8; i++) {
    mixer->StopChannel(i);
  }
  mixer->Stop();
  mixer->Close();
  Audio::Install(nullptr);
}
BENCHMARK(BM_GraphTick);

// Queueing a tick on the device ring and taking it on the device side.
class RingDriver : public AudioDriver {
public:
  RingDriver() : AudioDriver(AudioSettings{}) {}
  bool InitDriver() override { return true; }
  void CloseDriver() override {}
  bool StartDriver() override { return true; }
  void StopDriver() override {}
  bool Interleaved() override { return true; }
  int GetPlayedBufferLevel() override { return 0; }
  double GetStreamTime() override { return 0; }
  int GetSampleRate() override { return 44100; }
  void Take() { FreeBuffer(TakeBuffer()); }
};

void BM_RingHandOver(benchmark::State& state) {
  RingDriver driver;
  driver.Init();
  driver.Start();
  std::vector<int16_t> tick(2 * 919, 5);
  for (auto _ : state) {
    driver.AddBuffer(tick.data(), 919);
    driver.Take();
  }
  state.SetItemsProcessed(state.iterations() * 919);
}
BENCHMARK(BM_RingHandOver);

} // namespace
