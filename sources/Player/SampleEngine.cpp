// Glue between the sample instruments of the model and their voices. The player's tick and
// the render thread, under the mixing lock.
#include "Player/SampleEngine.h"

#include "Foundation/Variables/Variable.h"
#include "Model/Instruments/InstrumentVariables.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/SyncMaster.h"
#include "Model/Samples/SoundSource.h"

namespace {

// Guards the indexing of voices_ and multiNotes_, which are laid out by bank index and then
// channel.
bool ValidSlot(int instrument, int channel) {
  return instrument >= 0 && instrument < SampleEngine::kInstrumentCount && channel >= 0 &&
         channel < SONG_CHANNEL_COUNT;
}

float OutputRate() {
  const int rate = SyncMaster::GetInstance()->GetOutputRate();
  return rate == SyncMaster::kDefaultOutputRate ? 44100.0f : static_cast<float>(rate);
}

} // namespace

// Registers the singleton as the factory's I_SampleEngine, through which the engine can be reached
// without knowing this class.
SampleEngine& SampleEngine::Install() {
  SampleEngine* engine = T_Singleton<SampleEngine>::GetInstance();
  T_Factory<I_SampleEngine>::Install(engine);
  return *engine;
}

// Built from the instrument's current parameters on each call, so a change made while a note
// sounds reaches the voice with its next render or command. The values Start copies, by contrast,
// are handed over once per note.
VoiceRenderSettings SampleEngine::RenderSettings(const SampleInstrument& instrument) const {
  const SampleParameters& parameters = instrument.GetParameters();
  VoiceRenderSettings settings;
  settings.interpolation = parameters.interpolation;
  settings.loopMode = parameters.loopMode;
  settings.filterType = parameters.filterType;
  settings.filterMode = parameters.filterMode;
  settings.legacyDownsampling = SampleInstrument::IsDownsamplingLegacy();
  settings.framesPerTableTick = SyncMaster::GetInstance()->GetFramesPerTableTick();
  settings.referencePath = referencePath_;
  return settings;
}

VoiceRenderSettings SampleEngine::Settings(const SampleInstrument& instrument,
                                           int channel) const {
  VoiceRenderSettings settings = RenderSettings(instrument);
  // The loop mode of a multi-sample note is the one it started with. Start writes the zone's mode
  // into the instrument, which its channels share: if channel 0 plays a looped zone and channel 1
  // then starts an unlooped one, channel 0 still loops. The indexes are not checked here; Render
  // and ProcessCommand test ValidSlot first.
  const MultiNote& multi = multiNotes_[instrument.GetBankIndex()][channel];
  if (multi.source != nullptr) {
    settings.loopMode = multi.loopMode;
  }
  return settings;
}

// Returns false, with voice and multi-note record untouched, when the instrument has no valid slot
// or no source. Otherwise the result is the voice's own.
bool SampleEngine::Start(SampleInstrument& instrument, int channel, unsigned char note,
                         bool newInstrument) {
  const int slot = instrument.GetBankIndex();
  SoundSource* source = instrument.GetSource();
  if (!ValidSlot(slot, channel) || source == nullptr) {
    return false;
  }

  const SampleParameters& parameters = instrument.GetParameters();
  VoiceNoteSettings settings;
  settings.volume = parameters.volume;
  settings.crush = parameters.crush;
  settings.crushDrive = parameters.crushDrive;
  settings.downsample = parameters.downsample;
  settings.rootNote = parameters.rootNote;
  settings.fineTune = parameters.fineTune;
  settings.pan = parameters.pan;
  settings.filterCut = parameters.filterCut;
  settings.filterRes = parameters.filterRes;
  settings.attenuate = parameters.attenuate;
  settings.start = parameters.start;
  settings.slices = parameters.slices;
  settings.loopStart = parameters.loopStart;
  settings.loopEnd = parameters.end;
  settings.feedbackTune = parameters.feedbackTune;
  settings.feedbackMix = parameters.feedbackMix;

  const int midiNote = note;
  if (source->IsMulti()) {
    // A multi-sample source brings its own loop, and the loop mode follows it. A loop start of
    // 0 is a loop from the zone's first frame; only -1 means the zone does not loop.
    if (source->GetLoopStart(midiNote) >= 0) {
      settings.loopStart = source->GetLoopStart(midiNote);
      settings.loopEnd = source->GetLoopEnd(midiNote);
      instrument.GetVariable(SIP_LOOPMODE)->SetInt(LM_LOOP, true);
    } else {
      settings.loopStart = 0;
      settings.loopEnd = source->GetSize(midiNote);
      instrument.GetVariable(SIP_LOOPMODE)->SetInt(LM_NONE, true);
    }
  }
  // Must follow the block above, which may just have changed the instrument's loop mode.
  settings.loopMode = parameters.loopMode;
  // Any other source clears the record, so that Settings goes back to the instrument's loop mode
  // and Render to comparing frames.
  multiNotes_[slot][channel] =
      source->IsMulti() ? MultiNote{source, settings.loopMode} : MultiNote{};

  VoiceSource voiceSource;
  // Each property is looked up by note, because the zones of a multi-sample source can differ in
  // frames, length, channels, rate and root note.
  voiceSource.frames = static_cast<const int16_t*>(source->GetSampleBuffer(midiNote));
  voiceSource.size = source->GetSize(midiNote);
  voiceSource.channels = source->GetChannelCount(midiNote);
  voiceSource.rate = source->GetSampleRate(midiNote);
  voiceSource.rootNote = source->GetRootNote(midiNote);

  // The voice belongs to one instrument on one channel, while the channel state is shared by
  // whichever instruments play there.
  return voices_[slot][channel].Start(channels_[channel], voiceSource, settings, midiNote,
                                      newInstrument, OutputRate(),
                                      SyncMaster::GetInstance()->GetFramesPerTableTick());
}

bool SampleEngine::Render(SampleInstrument& instrument, int channel, int32_t* buffer, int size,
                          bool updateTick, MixForm& form) {
  const int slot = instrument.GetBankIndex();
  if (!ValidSlot(slot, channel)) {
    form.mono = false;
    return false;
  }
  SampleVoice& voice = voices_[slot][channel];
  // A voice whose frames are no longer the instrument's (the sample changed while the
  // instrument played elsewhere) must not read them. A multi-sample source keeps the frames
  // of every zone while it is the instrument's; what it looks up for the note now can differ
  // (a note no zone covers takes the zone of the last lookup, on any channel).
  SoundSource* source = instrument.GetSource();
  const MultiNote& multi = multiNotes_[slot][channel];
  // For a multi-sample note the source itself is compared; for any other note, the buffer the
  // source returns now against the one the voice reads. A source that is gone fails both tests.
  if (voice.IsBound() &&
      (multi.source != nullptr
           ? source != multi.source
           : source == nullptr || source->GetSampleBuffer(voice.GetNote()) != voice.GetFrames())) {
    voice.Unbind();
  }
  return voice.Render(channels_[channel], buffer, size, updateTick, Settings(instrument, channel),
                      &form);
}

void SampleEngine::ProcessCommand(SampleInstrument& instrument, int channel, uint32_t command,
                                  unsigned short value) {
  const int slot = instrument.GetBankIndex();
  if (!ValidSlot(slot, channel)) {
    return;
  }
  // The voice gets the same settings as in Render, including the loop mode kept for a multi-sample
  // note.
  voices_[slot][channel].ProcessCommand(channels_[channel], command, value,
                                        Settings(instrument, channel));
}

// Touches the filter coefficients only; voices and the rest of the channel state stay as they are.
void SampleEngine::OnBankStart() {
  for (ChannelState& channel : channels_) {
    channel.filter.ResetCoefficients();
  }
}

// Gives -1 when the slot is invalid or the voice has no frames bound, which sets "no note" apart
// from note 0.
int SampleEngine::GetVoiceNote(const SampleInstrument& instrument, int channel) const {
  const int slot = instrument.GetBankIndex();
  if (!ValidSlot(slot, channel) || !voices_[slot][channel].IsBound()) {
    return -1;
  }
  return voices_[slot][channel].GetNote();
}

// Silences one instrument on all channels and forgets the source pointers kept for its notes, so
// that none outlives the sample. Channel state stays, since other instruments use it.
void SampleEngine::ReleaseVoices(const SampleInstrument& instrument) {
  const int slot = instrument.GetBankIndex();
  if (slot < 0 || slot >= kInstrumentCount) {
    return;
  }
  for (SampleVoice& voice : voices_[slot]) {
    voice.Reset();
  }
  for (MultiNote& multi : multiNotes_[slot]) {
    multi = MultiNote{};
  }
}

// Unlike ReleaseVoices this covers each slot and also resets the channel states, leaving nothing
// of earlier notes behind.
void SampleEngine::ResetAll() {
  for (auto& slot : voices_) {
    for (SampleVoice& voice : slot) {
      voice.Reset();
    }
  }
  for (auto& slot : multiNotes_) {
    for (MultiNote& multi : slot) {
      multi = MultiNote{};
    }
  }
  for (ChannelState& channel : channels_) {
    channel.Reset();
  }
}
