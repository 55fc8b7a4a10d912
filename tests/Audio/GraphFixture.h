// A mixing graph on a pulled output, with the MIDI service and a capture of every tick.
#pragma once

#include "Audio/Audio.h"
#include "Audio/MixerService.h"
#include "Audio/PlayerMixer.h"
#include "Audio/PulledAudioOut.h"
#include "Midi/MidiService.h"
#include "Model/Project/SyncMaster.h"
#include "System/Config.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace audiotest {

inline void SetConfig(const std::string& key, const std::string& value) {
  std::string argument = key + "=" + value;
  char program[] = "test";
  char* argv[] = {program, &argument[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}

struct CaptureSink : I_TickSink {
  void AddTick(const int16_t* frames, int frameCount, bool clipped) override {
    samples.insert(samples.end(), frames, frames + 2 * frameCount);
    tickFrames.push_back(frameCount);
    clips.push_back(clipped);
  }
  std::vector<int16_t> samples;
  std::vector<int> tickFrames;
  std::vector<bool> clips;
};

// Stands in for the sequencer: runs the given step on every tick.
struct TickObserver : AudioEventObserver {
  void OnNotify(const AudioEvent& event) override {
    (void)event;
    if (onTick) {
      onTick(ticks);
    }
    ticks++;
  }
  std::function<void(int)> onTick;
  int ticks = 0;
};

class GraphFixture : public ::testing::Test {
protected:
  void SetUp() override {
    SetConfig("RENDER", "");
    previousAudio = Audio::GetInstance();
    previousMidi = MidiService::GetInstance();
    audio = new Audio(AudioSettings{});
    out = new PulledAudioOut();
    audio->Insert(out);
    Audio::Install(audio);
    MidiService::Install(&midi);
    out->SetSink(&sink);
    SyncMaster::GetInstance()->SetTempo(120);
    SyncMaster::GetInstance()->SetTableRatio(1);
    SyncMaster::GetInstance()->Reset();
  }

  void TearDown() override {
    PlayerMixer* mixer = PlayerMixer::GetInstance();
    // Stopped first: the observers must not change while an output thread ticks.
    mixer->Stop();
    mixer->RemoveObserver(player);
    for (int i = 0; i < 8; i++) {
      mixer->StopChannel(i);
      mixer->SetChannelMute(i, false);
    }
    mixer->Close();
    Audio::Install(previousAudio);
    MidiService::Install(previousMidi);
    delete audio;
    SetConfig("RENDER", "");
  }

  // PlayerMixer::Init and Start with the fake player observing.
  void OpenGraph(Project* project = nullptr) {
    PlayerMixer* mixer = PlayerMixer::GetInstance();
    ASSERT_TRUE(mixer->Init(project));
    // Without a project the buses keep their volume: start each test from 100 %.
    MixerService::GetInstance()->SetMasterVolume(100);
    mixer->AddObserver(player);
    mixer->Start();
  }

  Audio* audio = nullptr;
  PulledAudioOut* out = nullptr;
  MidiService midi;
  CaptureSink sink;
  TickObserver player;
  RampInstrument instrument;
  Audio* previousAudio = nullptr;
  MidiService* previousMidi = nullptr;
};

} // namespace audiotest
