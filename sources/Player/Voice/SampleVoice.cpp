// Note start and updater bookkeeping of a sample voice. The player's tick, under the mixing
// lock.
#include "Player/Voice/SampleVoice.h"

#include "Foundation/Q15.h"
#include "Player/Voice/PanTable.h"

#include <cmath>
#include <new>

namespace {
// Parameter (0-255) to Q15: 255 gives 32768.
constexpr float kParameterToQ15 = 128.50197f;
constexpr float kOscillatorBase = 261.62558f; // Hz of a one-cycle loop at the root note

int32_t ParameterToQ15(int32_t parameter) {
  return Q15::Truncate(static_cast<float>(parameter) * kParameterToQ15);
}
} // namespace

SampleVoice::SampleVoice() {
  PanTable::Get();
}

void SampleVoice::Reset() {
  this->~SampleVoice();
  ::new (this) SampleVoice();
}

I_SRPUpdater& SampleVoice::Slot(int slot) {
  switch (slot) {
  case kSlotVolume:
    return volumeRamp_;
  case kSlotPan:
    return panner_;
  case kSlotCutoff:
    return cutoffRamp_;
  case kSlotResonance:
    return resonanceRamp_;
  case kSlotFeedbackMix:
    return feedbackMixRamp_;
  case kSlotFeedbackTune:
    return feedbackTuneRamp_;
  case kSlotPitch:
    return pitchRamp_;
  case kSlotLegato:
    return legatoRamp_;
  case kSlotFineTune:
    return fineTuneRamp_;
  default:
    return arp_;
  }
}

const I_SRPUpdater* SampleVoice::GetActive(int index) const {
  if (index < 0 || index >= activeCount_) {
    return nullptr;
  }
  return &const_cast<SampleVoice*>(this)->Slot(active_[index]);
}

void SampleVoice::Enable(int slot) {
  I_SRPUpdater& updater = Slot(slot);
  if (updater.IsEnabled()) {
    return;
  }
  updater.SetEnabled(true);
  active_[activeCount_++] = static_cast<uint8_t>(slot);
}

void SampleVoice::Disable(int slot) {
  Slot(slot).SetEnabled(false);
  int kept = 0;
  for (int i = 0; i < activeCount_; i++) {
    if (active_[i] != slot) {
      active_[kept++] = active_[i];
    }
  }
  activeCount_ = kept;
}

void SampleVoice::DisableAll() {
  for (int slot = 0; slot < kSlotCount; slot++) {
    Slot(slot).SetEnabled(false);
  }
  activeCount_ = 0;
}

SRPRecord SampleVoice::CollectUpdaters(bool tableTick) {
  for (int i = 0; i < activeCount_; i++) {
    Slot(active_[i]).Trigger(tableTick);
  }
  SRPRecord record;
  for (int i = 0; i < activeCount_; i++) {
    Slot(active_[i]).Apply(record);
  }
  return record;
}

bool SampleVoice::Start(ChannelState& channel, const VoiceSource& source,
                        const VoiceNoteSettings& settings, int note, bool newInstrument,
                        float outputRate, float framesPerTableTick) {
  note_ = static_cast<uint8_t>(note);
  if (channel.lastNote == -1) {
    channel.lastNote = note;
  }
  // A source without frames plays nothing: there is nothing the frame loop could read.
  if (source.frames == nullptr || source.size <= 0) {
    samples_ = nullptr;
    return false;
  }
  samples_ = source.frames;
  size_ = source.size;
  channels_ = source.channels == 2 ? 2 : 1;

  // 64 bits: the settings come from the instrument's variables, and the sum must not overflow
  // whatever a damaged save file left in them.
  const int64_t r = static_cast<int64_t>(settings.rootNote) + source.rootNote - 60;

  baseVolume_ = volume_ = Q15::Low32(static_cast<int64_t>(settings.volume) * 32768);
  attenuation_ = Q15::Low32(static_cast<int64_t>(settings.attenuate) * 32768);
  basePan_ = pan_ = Q15::Low32(static_cast<int64_t>(settings.pan) * 32768);

  loopStart_ = settings.loopStart;
  loopEnd_ = settings.loopEnd;

  const float rate = outputRate;
  reverse_ = 0;
  switch (settings.loopMode) {
  case kLoopOscillator: {
    int64_t length = static_cast<int64_t>(loopEnd_) - loopStart_;
    if (length < 0) {
      reverse_ = 1;
      length = -length;
    }
    const float cycle =
        length == 0 ? kOscillatorBase : static_cast<float>(length) * kOscillatorBase;
    baseSpeed_ = Q15::Truncate(cycle / rate * 32768.0f);
    startFrame_ = loopStart_;
    if (newInstrument) {
      position_ = static_cast<float>(loopStart_);
    }
    break;
  }
  case kLoopLooperSync: {
    int64_t length = static_cast<int64_t>(loopEnd_) - loopStart_;
    if (length < 0) {
      reverse_ = 1;
      length = -length;
    }
    // The loop is stretched over 96 table ticks.
    const int64_t span = static_cast<int64_t>(Q15::Truncate(framesPerTableTick)) * 96;
    baseSpeed_ = Q15::Truncate(static_cast<float>(length) / static_cast<float>(span) * 32768.0f);
    startFrame_ = loopStart_;
    if (newInstrument) {
      position_ = static_cast<float>(loopStart_);
    }
    break;
  }
  case kLoopSlicer: {
    // A note past the last slice has no slice to play: the voice stays silent rather than
    // playing from whatever position and speed an earlier note left.
    if (note >= settings.slices) {
      samples_ = nullptr;
      return false;
    }
    const int32_t sliceLength = loopEnd_ / settings.slices;
    position_ = static_cast<float>(static_cast<int64_t>(note) * sliceLength);
    loopEnd_ = Q15::Low32(static_cast<int64_t>(note + 1) * sliceLength);
    baseSpeed_ = Q15::Truncate(static_cast<float>(source.rate) / rate * 32768.0f);
    break;
  }
  default: // none, loop, ping pong
    startFrame_ = settings.start;
    position_ = static_cast<float>(settings.start);
    baseSpeed_ = Q15::Truncate(static_cast<float>(source.rate) / rate * 32768.0f);
    reverse_ = settings.start > loopEnd_ ? 1 : 0;
    break;
  }

  int64_t n = settings.loopMode == kLoopSlicer ? static_cast<int64_t>(settings.rootNote) - 60
                                                : note - r;
  // Down by octaves until at most 127, in one step: as many octaves as a loop of "n -= 12"
  // would take, without the loop's cost for a root note far below the notes.
  if (n > 127) {
    n -= 12 * ((n - 127 + 11) / 12);
  }
  const float fine = static_cast<float>(static_cast<int64_t>(settings.fineTune) - 127) / 128.0f;
  const float factor =
      static_cast<float>(exp2(static_cast<double>(static_cast<float>(n) + fine) / 12.0));
  baseSpeed_ = speed_ = Q15::Mul(baseSpeed_, Q15::Truncate(factor * 32768.0f));

  updateCountdown_ = 0;
  finished_ = 0;
  channel.ClearFeedback();
  feedbackWrite_ = 0;
  feedbackMode_ = 0;
  baseFeedbackTune_ = feedbackTune_ = ParameterToQ15(settings.feedbackTune);
  baseFeedbackMix_ = feedbackMix_ = ParameterToQ15(settings.feedbackMix);

  if (newInstrument) {
    retriggerOn_ = 0;
    retriggerPeriod_ = 0;
    retriggerCountdown_ = 0;
    retriggerAdvance_ = 0;
    baseCutoff_ = cutoff_ = ParameterToQ15(settings.filterCut);
    baseResonance_ = resonance_ = ParameterToQ15(settings.filterRes);
    crushBits_ = static_cast<uint8_t>(settings.crush);
    drive_ = static_cast<uint8_t>(settings.crushDrive);
    downsample_ = static_cast<uint8_t>(settings.downsample);
    DisableAll();
  }
  return true;
}

SampleVoice::Gains SampleVoice::MakeGains() const {
  Gains gains;
  // 16 bits keep everything; a bit count that would shift past the word keeps everything too.
  gains.crushMask =
      (crushBits_ == 16 || crushBits_ > 31) ? 0xFFFFFFFFu : 0xFFFFFFFFu << (31 - crushBits_);
  gains.driveGain = ParameterToQ15(drive_);
  gains.downsampleMask = 0xFFFFFFFFu << (downsample_ > 31 ? 31 : downsample_);
  gains.volumeGain = volume_ >> 8;
  gains.attenuationGain = attenuation_ >> 8;
  // A pan slid or stored outside 0-254 is held at the nearest end of the table.
  int32_t p = pan_ >> 15;
  if (p < 0) {
    p = 0;
  } else if (p > PanTable::kSize - 1) {
    p = PanTable::kSize - 1;
  }
  const int32_t* table = PanTable::Get();
  gains.gainA = table[p];
  gains.gainB = table[PanTable::kSize - 1 - p];
  return gains;
}

void SampleVoice::SetupFeedback(int loopMode) {
  if (feedbackMix_ == 0) {
    return;
  }
  int32_t t = Q15::Low32((static_cast<int64_t>(feedbackTune_) * 255) >> 15);
  // A tune slid outside 0-255 would point outside the line: held at the range's ends.
  if (t < 0) {
    t = 0;
  } else if (t > 255) {
    t = 255;
  }
  int32_t distance;
  if (loopMode == kLoopOscillator) {
    if (t < 128) {
      feedbackMode_ = 1;
      distance = 3499 - t;
    } else {
      feedbackMode_ = 2;
      distance = t + 3244;
    }
  } else {
    feedbackMode_ = 1;
    distance = t < 128 ? 3499 - t : 3499 - 10 * t;
  }
  feedbackRead_ = feedbackWrite_ + distance;
  if (feedbackRead_ > ChannelState::kFeedbackFrames - 1) {
    feedbackRead_ -= ChannelState::kFeedbackFrames;
  }
}
