// A sample voice's share of the commands: slides, pitch ramps, the arpeggio, filter and crush
// settings, loop and play offsets and the loop retrigger. The player's tick (phrase steps and
// table rows), under the mixing lock. Slide set-ups are float arithmetic, as the ramps were
// designed; the per-sample work stays integer.
#include "Foundation/FourCC.h"
#include "Foundation/Q15.h"
#include "Player/Voice/SampleVoice.h"

#include <cmath>

namespace {
constexpr float kParameterToQ15 = 128.50197f;
constexpr float kParameterToFraction = 0.0039215689f; // 1/255
constexpr float kTwelfth = 0.083333336f;              // 1/12

int32_t ToQ15(float value) {
  return Q15::Truncate(value * 32768.0f);
}

// A parameter byte read as signed: 0x80-0xFF are -128 to -1.
int SignedByte(int value) {
  return value >= 0x80 ? value - 256 : value;
}

// The step factor of a log ramp for speed aa: 1 + 0.5 / aa, or 0 (jump) for aa = 0.
double LogFactor(int speed) {
  return speed != 0 ? 1.0 + 0.5 / speed : 0.0;
}
} // namespace

void SampleVoice::SetupSlide(int slot, LinearRamp& ramp, float target, int32_t currentValue,
                             int32_t baseValue, int speed, float framesPerTableTick) {
  const float current = static_cast<float>(currentValue) / 32768.0f;
  const float base = static_cast<float>(baseValue) / 32768.0f;
  float step = 0;
  if (speed != 0) {
    const float updates = static_cast<float>(Q15::Truncate(framesPerTableTick * 4.0f));
    step = std::fabs(target - current) * 100 / (updates * static_cast<float>(speed));
  }
  ramp.Set(ToQ15(target - base), ToQ15(step), ToQ15(current - base));
  Enable(slot);
}

void SampleVoice::SetupLogSpeed(int slot, LogSpeedRamp& ramp, float target, float current,
                                int speed) {
  const double k = LogFactor(speed);
  const int32_t targetQ15 = ToQ15(target);
  const int32_t currentQ15 = ToQ15(current);
  int32_t factor;
  if (targetQ15 > currentQ15) {
    factor = Q15::Truncate(k * 32768);
  } else {
    factor = k == 0 ? 0 : Q15::Truncate(32768 / k);
  }
  ramp.Set(targetQ15, factor, currentQ15);
  Enable(slot);
}

void SampleVoice::ProcessCommand(const ChannelState& channel, uint32_t command, uint16_t parameter,
                                 const VoiceRenderSettings& settings) {
  const int aa = parameter >> 8;
  const int bb = parameter & 0xFF;
  const float framesPerTableTick = settings.framesPerTableTick;

  switch (command) {
  case FourCC("ARPG"):
    arp_.Setup(parameter);
    Enable(kSlotArp);
    break;

  case FourCC("CRSH"):
    if (aa != 0) {
      drive_ = static_cast<uint8_t>(aa);
    }
    if ((parameter & 0xF) != 0) {
      crushBits_ = static_cast<uint8_t>(parameter & 0xF);
    }
    break;

  case FourCC("VOLM"):
    SetupSlide(kSlotVolume, volumeRamp_, static_cast<float>(bb), volume_, baseVolume_, aa,
               framesPerTableTick);
    break;

  case FourCC("PAN "):
    SetupSlide(kSlotPan, panner_, static_cast<float>(bb == 255 ? 254 : bb), pan_, basePan_, aa,
               framesPerTableTick);
    break;

  case FourCC("FCUT"):
    SetupSlide(kSlotCutoff, cutoffRamp_, static_cast<float>(bb) * kParameterToFraction, cutoff_,
               baseCutoff_, aa, framesPerTableTick);
    break;

  case FourCC("FRES"):
    SetupSlide(kSlotResonance, resonanceRamp_, static_cast<float>(bb) * kParameterToFraction,
               resonance_, baseResonance_, aa, framesPerTableTick);
    break;

  case FourCC("FBMX"):
    SetupSlide(kSlotFeedbackMix, feedbackMixRamp_, static_cast<float>(bb) * kParameterToFraction,
               feedbackMix_, baseFeedbackMix_, aa, framesPerTableTick);
    break;

  case FourCC("FBTN"):
    SetupSlide(kSlotFeedbackTune, feedbackTuneRamp_, static_cast<float>(bb) * kParameterToFraction,
               feedbackTune_, baseFeedbackTune_, aa, framesPerTableTick);
    break;

  case FourCC("FLTR"):
    baseCutoff_ = cutoff_ = Q15::Truncate(static_cast<float>(aa) * kParameterToQ15);
    baseResonance_ = resonance_ = Q15::Truncate(static_cast<float>(bb) * kParameterToQ15);
    Disable(kSlotCutoff);
    Disable(kSlotResonance);
    break;

  case FourCC("PTCH"): {
    const float target = static_cast<float>(exp2(SignedByte(bb) / 12.0));
    // A voice whose base speed is 0 has no pitch to compare with: it counts as unshifted.
    const float current =
        baseSpeed_ != 0 ? static_cast<float>(speed_) / static_cast<float>(baseSpeed_) : 1.0f;
    float step = 0;
    if (aa != 0) {
      step = (static_cast<float>(speed_) * (1.0f / 32768.0f) * 0.0796875f) / static_cast<float>(aa);
    }
    pitchRamp_.Set(ToQ15(target), ToQ15(step), ToQ15(current));
    Enable(kSlotPitch);
    break;
  }

  case FourCC("PFIN"): {
    float x = static_cast<float>(bb) * 0.0078125f;
    if (bb >= 128) {
      x -= 2.0f;
    }
    const float target = exp2f(x * kTwelfth);
    const float current = fineTuneRamp_.IsEnabled()
                              ? static_cast<float>(fineTuneRamp_.GetCurrent()) / 32768.0f
                              : 1.0f;
    SetupLogSpeed(kSlotFineTune, fineTuneRamp_, target, current, aa);
    break;
  }

  case FourCC("LEGA"): {
    float target;
    float current;
    if (bb == 0) {
      target = 1.0f;
      current = exp2f(static_cast<float>(channel.lastNote - note_) * kTwelfth);
    } else {
      current =
          baseSpeed_ != 0 ? static_cast<float>(speed_) / static_cast<float>(baseSpeed_) : 1.0f;
      target = exp2f(static_cast<float>(SignedByte(bb)) * kTwelfth);
    }
    SetupLogSpeed(kSlotLegato, legatoRamp_, target, current, aa);
    break;
  }

  case FourCC("LPOF"):
    if (parameter <= 0x8000) {
      if (static_cast<int64_t>(loopEnd_) + parameter < size_) {
        loopStart_ += parameter;
        loopEnd_ += parameter;
      }
    } else {
      const int32_t down = 0x10000 - parameter;
      if (down < loopStart_) {
        loopStart_ -= down;
        loopEnd_ -= down;
      }
    }
    break;

  case FourCC("PLOF"): {
    // An empty sample has no positions to move to.
    if (size_ <= 0) {
      break;
    }
    const float size = static_cast<float>(size_);
    const float chunk = size / 256;
    float position = aa != 0 ? static_cast<float>(aa) * chunk : position_;
    position += static_cast<float>(SignedByte(bb)) * chunk;
    // Wrapped by whole sample lengths; a position many lengths away (only a runaway earlier
    // move can leave one) is first brought near with a remainder so the wrap always ends.
    if (!std::isfinite(position)) {
      position = 0;
    } else if (position < -4 * size || position > 4 * size) {
      position = std::fmod(position, size);
    }
    while (position < 0) {
      position += size;
    }
    while (position > size) {
      position -= size;
    }
    position_ = position;
    break;
  }

  case FourCC("RTRG"):
    if (bb != 0) {
      retriggerOn_ = 1;
      retriggerPeriod_ = retriggerCountdown_ = bb;
      retriggerAdvance_ = aa;
    } else {
      retriggerOn_ = 0;
    }
    break;

  default: // the sequencer's, the table player's and the MIDI instrument's commands
    break;
  }
}
