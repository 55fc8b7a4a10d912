// The sound of the sample instruments: the voices of every sample instrument (by bank slot)
// on every song channel, and the per-channel state all instruments share (last note,
// feedback line, filter). Created once for the whole program and installed as the model's
// I_SampleEngine; the instruments forward their Start, Render and ProcessCommand here.
// Render thread and the player's tick under the mixing lock; Install on the main thread.
#pragma once

#include "Foundation/T_Singleton.h"
#include "Model/Instruments/I_SampleEngine.h"
#include "Model/Song/SongLimits.h"
#include "Player/Voice/SampleVoice.h"

class SampleInstrument;
class SoundSource;

class SampleEngine : public I_SampleEngine, public T_Singleton<SampleEngine> {
public:
  static constexpr int kInstrumentCount = 128;

  // Builds the engine on first use and installs it; further calls only install it again.
  static SampleEngine& Install();

  bool Start(SampleInstrument& instrument, int channel, unsigned char note,
             bool newInstrument) override;
  bool Render(SampleInstrument& instrument, int channel, int32_t* buffer, int size,
              bool updateTick, MixForm& form) override;
  void ProcessCommand(SampleInstrument& instrument, int channel, uint32_t command,
                      unsigned short value) override;
  void OnBankStart() override;
  int GetVoiceNote(const SampleInstrument& instrument, int channel) const override;
  void ReleaseVoices(const SampleInstrument& instrument) override;

  // Every voice and the shared per-channel state back to their state at program start, for
  // tools and tests that render several projects in one process. Not while a tick runs.
  void ResetAll();

  // For traces, views and tests.
  const SampleVoice& GetVoice(int instrument, int channel) const {
    return voices_[instrument][channel];
  }
  const ChannelState& GetChannelState(int channel) const { return channels_[channel]; }

  // Renders every frame through the plain per-frame path (the same bits, slower); tests
  // compare the two.
  void SetReferencePath(bool on) { referencePath_ = on; }

private:
  friend class T_Singleton<SampleEngine>;
  SampleEngine() = default;

  VoiceRenderSettings RenderSettings(const SampleInstrument& instrument) const;
  // RenderSettings with the loop mode a multi-sample voice started with.
  VoiceRenderSettings Settings(const SampleInstrument& instrument, int channel) const;

  // What a voice of a multi-sample source (a SoundFont preset) started with: the source,
  // whose frames for the voice's note may differ from what another channel's note looked up,
  // and the loop mode its zone chose, since the instrument's "loopmode" follows whichever note
  // started last on any channel. No source: a single sample.
  struct MultiNote {
    const SoundSource* source = nullptr;
    int32_t loopMode = kLoopNone;
  };

  SampleVoice voices_[kInstrumentCount][SONG_CHANNEL_COUNT];
  MultiNote multiNotes_[kInstrumentCount][SONG_CHANNEL_COUNT];
  ChannelState channels_[SONG_CHANNEL_COUNT];
  bool referencePath_ = false;
};
