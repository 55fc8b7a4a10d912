// A SoundFont preset as a sound source. The lookups run at note start on the render thread.
#include "Model/Samples/SoundFontPreset.h"

#include "Model/Samples/SoundFontManager.h"

namespace {

// Every note plays at full velocity: a phrase step has no velocity of its own.
constexpr int kVelocity = 127;

} // namespace

SoundFontPreset::SoundFontPreset(int bankId, int preset)
    : bankId_(bankId), preset_(preset), bank_(SoundFontManager::GetInstance()->GetBank(bankId)) {
  if (bank_ != nullptr) {
    // Notes are 0-127 and always at full velocity, so this is room for any lookup.
    zones_.resize(static_cast<size_t>(bank_->CountMostZones(preset_, kVelocity)));
  }
}

const SoundFontZone* SoundFontPreset::Lookup(int note) {
  if (note != cachedNote_) {
    cachedNote_ = note;
    zoneCount_ = 0;
    if (bank_ != nullptr) {
      const int capacity = static_cast<int>(zones_.size());
      const int found = bank_->FindZones(preset_, note, kVelocity, zones_.data(), capacity);
      zoneCount_ = found < capacity ? found : capacity;
    }
    // A note that no zone covers keeps the zone of the last note that had one.
    if (zoneCount_ > 0) {
      current_ = zones_[0];
      hasCurrent_ = true;
    }
  }
  return hasCurrent_ ? &current_ : nullptr;
}

int SoundFontPreset::GetLoopStart(int note) {
  const SoundFontZone* zone = Lookup(note);
  return zone != nullptr && zone->loops ? zone->loopStart : -1;
}

int SoundFontPreset::GetLoopEnd(int note) {
  const SoundFontZone* zone = Lookup(note);
  return zone != nullptr ? zone->loopEnd : -1;
}

int SoundFontPreset::GetSize(int note) {
  const SoundFontZone* zone = Lookup(note);
  return zone != nullptr ? zone->size : 0;
}

int SoundFontPreset::GetSampleRate(int note) {
  const SoundFontZone* zone = Lookup(note);
  return zone != nullptr ? zone->sampleRate : 44100;
}

// A preset has one channel: of a stereo pair of zones the first plays.
int SoundFontPreset::GetChannelCount(int) {
  return 1;
}

void* SoundFontPreset::GetSampleBuffer(int note) {
  const SoundFontZone* zone = Lookup(note);
  return zone != nullptr ? const_cast<int16_t*>(zone->data) : nullptr;
}

int SoundFontPreset::GetRootNote(int note) {
  const SoundFontZone* zone = Lookup(note);
  return zone != nullptr ? zone->rootKey : 60;
}

const char* SoundFontPreset::GetName() const {
  return bank_ != nullptr && preset_ >= 0 && preset_ < bank_->GetPresetCount()
             ? bank_->GetPreset(preset_).name
             : "";
}

const char* SoundFontPreset::GetBankFileName() const {
  return bank_ != nullptr ? bank_->fileName.c_str() : "";
}

int SoundFontPreset::GetBankNumber() const {
  return bank_ != nullptr && preset_ >= 0 && preset_ < bank_->GetPresetCount()
             ? bank_->GetPreset(preset_).bank
             : 0;
}

int SoundFontPreset::GetProgram() const {
  return bank_ != nullptr && preset_ >= 0 && preset_ < bank_->GetPresetCount()
             ? bank_->GetPreset(preset_).program
             : 0;
}
