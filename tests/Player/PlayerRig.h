// The whole engine on a pulled output: a project folder of generated samples opened through the
// program's loader, the player initialised on it, and ticks computed one call at a time, each
// captured as 16-bit frames and as a per-channel trace line. Tests only.
#pragma once

#include "Audio/Audio.h"
#include "Audio/PlayerMixer.h"
#include "Audio/PulledAudioOut.h"
#include "Audio/TickSink.h"
#include "Model/Instruments/I_Instrument.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/SyncMaster.h"
#include "Player/Player.h"
#include "Player/SampleEngine.h"
#include "ProjectFixtures.h"
#include "SoundFontFixtures.h"
#include "System/Config.h"
#include "System/Console/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct TickCapture : I_TickSink {
  void AddTick(const int16_t* frames, int frameCount, bool clipped) override {
    samples.insert(samples.end(), frames, frames + 2 * frameCount);
    tickFrames.push_back(frameCount);
    clippedTicks += clipped ? 1 : 0;
    for (int i = 0; i < 2 * frameCount; i++) {
      hash = (hash ^ static_cast<uint16_t>(frames[i])) * 0x100000001B3ull;
    }
  }
  std::vector<int16_t> samples;
  std::vector<int> tickFrames;
  int clippedTicks = 0;
  uint64_t hash = 0xCBF29CE484222325ull; // FNV-1a over the 16-bit values
};

// Keeps the log lines written while it lives.
class TraceCapture : public Trace::Logger {
public:
  TraceCapture() { previous_ = Trace::GetInstance()->SetLogger(this); }
  ~TraceCapture() override { Trace::GetInstance()->SetLogger(previous_); }
  void AddLine(const char* line) override { lines.push_back(line); }
  bool Contains(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  std::vector<std::string> lines;

private:
  Trace::Logger* previous_;
};

class PlayerRig {
public:
  // output: the pulled output the graph renders on (owned by the rig's Audio); none makes a
  // plain one. banks: SoundFont files for the samples folder.
  explicit PlayerRig(const std::vector<fixtures::SampleFile>& samples,
                     PulledAudioOut* output = nullptr,
                     const std::vector<fixtures::SoundFontFile>& banks = {}) {
    char program[] = "test";
    char render[] = "RENDER=NONE";
    char* arguments[] = {program, render};
    Config::GetInstance()->ProcessArguments(2, arguments);
    previousAudio_ = Audio::GetInstance();
    audio_ = std::make_unique<Audio>(AudioSettings{});
    out_ = output != nullptr ? output : new PulledAudioOut();
    audio_->Insert(out_);
    Audio::Install(audio_.get());
    out_->SetSink(&capture);
    SyncMaster::GetInstance()->SetTableRatio(1);
    // Every rig starts from the engine's state at program start.
    SampleEngine::Install().ResetAll();

    EXPECT_TRUE(fixtures::WriteProjectFolder(folder_.Path(), samples));
    EXPECT_TRUE(fixtures::WriteSoundFonts(folder_.Path(), banks));
    project = fixtures::OpenProject(folder_.Path());
    EXPECT_NE(project, nullptr);
    player = Player::GetInstance();
    opened_ = player->Init(project.get());
    EXPECT_TRUE(opened_);
  }

  ~PlayerRig() {
    if (opened_) {
      player->Stop();
      for (int channel = 0; channel < 8; channel++) {
        PlayerMixer::GetInstance()->SetChannelMute(channel, false);
      }
      // The player outlives the test: back to song mode with every queue cleared (a stopped
      // song-mode start clears them), then stopped again.
      player->SetSequencerMode(Player::SM_SONG);
      player->OnSongStartButton(0, 0, 7, false, false);
      player->Stop();
      player->Close();
    }
    fixtures::CloseProject(project);
    SampleEngine::Install().SetReferencePath(false);
    Audio::Install(previousAudio_);
  }

  PlayerRig(const PlayerRig&) = delete;
  PlayerRig& operator=(const PlayerRig&) = delete;

  fixtures::SongWriter Song() { return fixtures::SongWriter(*project); }

  // One tick through the same call the render threads make; the frames of the tick.
  int Tick() {
    const int frames = out_->RenderTick();
    ticks_++;
    RecordTrace();
    return frames;
  }

  // A tick that records nothing (for counting what the engine itself does).
  int TickWithoutTrace() {
    ticks_++;
    return out_->RenderTick();
  }

  // Where the rendered ticks go (the capture by default).
  void SetSink(I_TickSink* sink) { out_->SetSink(sink); }

  void Ticks(int count) {
    for (int i = 0; i < count; i++) {
      Tick();
    }
  }

  // The sample voice of what plays on the channel, or none.
  const SampleVoice* Voice(int channel) const {
    I_Instrument* instrument = PlayerMixer::GetInstance()->GetInstrument(channel);
    if (instrument == nullptr || instrument->GetType() != IT_SAMPLE) {
      return nullptr;
    }
    const int index = static_cast<SampleInstrument*>(instrument)->GetBankIndex();
    return &SampleEngine::Install().GetVoice(index, channel);
  }

  // tick channel songRow chainRow step note instrument position speed volume cutoff res pan
  void RecordTrace() {
    PlayerMixer* mixer = PlayerMixer::GetInstance();
    for (int channel = 0; channel < 8; channel++) {
      if (!mixer->IsChannelPlaying(channel) && mixer->GetInstrument(channel) == nullptr) {
        continue;
      }
      char line[256];
      const SampleVoice* voice = Voice(channel);
      I_Instrument* instrument = mixer->GetInstrument(channel);
      const int index = instrument == nullptr
                            ? -1
                            : (instrument->GetType() == IT_SAMPLE
                                   ? static_cast<SampleInstrument*>(instrument)->GetBankIndex()
                                   : 0x80);
      if (voice != nullptr) {
        std::snprintf(
            line, sizeof(line), "%d %d %d %d %d %d %d %.6f %d %d %d %d %d", ticks_ - 1, channel,
            Position().songPlayRow[channel].load(), Position().chainPlayRow[channel].load(),
            Position().phrasePlayStep[channel].load(), mixer->GetLastNote(channel), index,
            static_cast<double>(voice->GetPosition()), voice->GetSpeed(), voice->GetVolume(),
            voice->GetCutoff(), voice->GetResonance(), voice->GetPan());
      } else {
        std::snprintf(
            line, sizeof(line), "%d %d %d %d %d %d %d -", ticks_ - 1, channel,
            Position().songPlayRow[channel].load(), Position().chainPlayRow[channel].load(),
            Position().phrasePlayStep[channel].load(), mixer->GetLastNote(channel), index);
      }
      trace.push_back(line);
    }
  }

  // The views' cursor, as the starts from the cursor take it.
  struct Cursor {
    int songCursorRow = 0;
    int songScrollOffset = 0;
    int songCursorChannel = 0;
    int chainCursorRow = 0;
  };

  Player::StartPoint From() const {
    Player::StartPoint point;
    point.songRow = cursor.songCursorRow + cursor.songScrollOffset;
    point.channel = cursor.songCursorChannel;
    point.chainRow = cursor.chainCursorRow;
    return point;
  }
  void Start(int mode, bool fromLastStart = false) { player->Start(mode, From(), fromLastStart); }
  void OnStartButton(int mode, bool fromLastStart = false) {
    player->OnStartButton(mode, From(), fromLastStart);
  }
  void OnSongStartButton(int firstChannel, int lastChannel, bool stop, bool immediate) {
    player->OnSongStartButton(From().songRow, firstChannel, lastChannel, stop, immediate);
  }
  const PlayPosition& Position() const { return player->GetPosition(); }

  std::unique_ptr<Project> project;
  Cursor cursor;
  Player* player = nullptr;
  TickCapture capture;
  std::vector<std::string> trace;

private:
  fixtures::TempFolder folder_{"velmora-player"};
  Audio* previousAudio_ = nullptr;
  std::unique_ptr<Audio> audio_;
  PulledAudioOut* out_ = nullptr;
  bool opened_ = false;
  int ticks_ = 0;
};
