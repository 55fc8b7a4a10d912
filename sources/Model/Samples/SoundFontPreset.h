// One preset of a loaded SoundFont bank as a sample-pool entry: a multi-sample source that, for
// each note, gives the voice the sample zone the preset maps the note to, with its loop points,
// rate and root key. The bank's envelopes, filters, modulators and tuning play no part.
// Built on the main thread when the pool loads the bank; the note lookups run on the render
// thread at note start, under the mixing lock, and never allocate.
#pragma once

#include "Model/Samples/SoundFontBank.h"
#include "Model/Samples/SoundSource.h"

#include <string>
#include <vector>

class SoundFontPreset : public SoundSource {
public:
  // preset: the position in the bank's preset list.
  SoundFontPreset(int bankId, int preset);

  int GetLoopStart(int note) override;
  int GetLoopEnd(int note) override;
  int GetSize(int note) override;
  int GetSampleRate(int note) override;
  int GetChannelCount(int note) override;
  void* GetSampleBuffer(int note) override;
  bool IsMulti() override { return true; }
  int GetRootNote(int note) override;

  int GetBankId() const { return bankId_; }
  int GetPresetIndex() const { return preset_; }
  // The preset's name, which is also its name in the pool (the instrument view shows it as
  // the sample), the bank's file name, and the MIDI bank number and program it is filed under.
  const char* GetName() const;
  const char* GetBankFileName() const;
  int GetBankNumber() const;
  int GetProgram() const;

  // The sample zones the last lookup found, in preset-zone then instrument-zone order.
  int GetZoneCount() const { return zoneCount_; }
  const SoundFontZone& GetZone(int index) const { return zones_[index]; }

private:
  // Makes the zone of note the current one, unless no zone covers it.
  const SoundFontZone* Lookup(int note);

  int bankId_;
  int preset_;
  const SoundFontBank* bank_;
  int cachedNote_ = -1;
  // Room for the most zones a note can find, so a lookup never allocates.
  std::vector<SoundFontZone> zones_;
  int zoneCount_ = 0;
  SoundFontZone current_;
  bool hasCurrent_ = false;
};
