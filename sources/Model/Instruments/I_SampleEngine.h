// The sound of the sample instruments: the per-channel voices, their rendering and the
// commands that act on them, with the per-channel state that all instruments share (filter
// state, feedback lines). The playback engine installs one with
// T_Factory<I_SampleEngine>::Install; the instruments hand their voice work to it, so the
// model holds the parameters and the engine the sound. Called on the render thread under
// the mixing lock, except OnBankStart, which runs when playback starts.
#pragma once

#include "Foundation/T_Factory.h"
#include "System/MixForm.h"

#include <cstdint>

class SampleInstrument;

class I_SampleEngine : public T_Factory<I_SampleEngine> {
public:
  virtual ~I_SampleEngine() = default;

  // Prepares the instrument's voice on channel for note. Called after the instrument has
  // applied a pending sample change and set its playing flag, and only when a source is
  // bound. False when nothing will sound.
  virtual bool Start(SampleInstrument& instrument, int channel, unsigned char note,
                     bool newInstrument) = 0;
  // Renders size stereo frames (two signed 32-bit values each) of the instrument's voice on
  // channel. Only called when a source is bound. True when sound was written. form: the gain
  // and mono agreement of I_Instrument::RenderScaled.
  virtual bool Render(SampleInstrument& instrument, int channel, int32_t* buffer, int size,
                      bool updateTick, MixForm& form) = 0;
  // A command for the instrument's voice on channel. Only called when a source is bound.
  virtual void ProcessCommand(SampleInstrument& instrument, int channel, uint32_t command,
                              unsigned short value) = 0;
  // Playback starts: restores the shared per-channel filter state.
  virtual void OnBankStart() = 0;
  // The note the instrument's voice on channel plays, or -1 when it has none (multi-sample
  // sources size their sample by note).
  virtual int GetVoiceNote(const SampleInstrument& instrument, int channel) const = 0;
  // The instrument is being deleted: its voices go back to their initial state, so that an
  // instrument built later in the same bank slot starts from fresh voices. Main thread.
  virtual void ReleaseVoices(const SampleInstrument& instrument) { (void)instrument; }
};
