// The sound of a sample instrument on one song channel: playback at a pitch, six loop modes,
// linear or no interpolation, delay-line feedback, drive and bit crush, the resonant filter,
// volume, attenuation and equal-power pan, plus the slides that commands set up.
// Start and ProcessCommand run in the player's tick, Render on the render thread; all of them
// under the mixing lock. The voice never allocates.
#pragma once

#include "Player/Voice/Arp.h"
#include "Player/Voice/ChannelState.h"
#include "Player/Voice/LinearRamps.h"
#include "Player/Voice/LogSpeedRamp.h"
#include "System/MixForm.h"

#include <cstdint>

// "loopmode" values.
enum VoiceLoopMode {
  kLoopNone = 0,
  kLoopLoop = 1,
  kLoopPingPong = 2,
  kLoopOscillator = 3,
  kLoopLooperSync = 4,
  kLoopSlicer = 5,
};

// "interpol" values.
enum VoiceInterpolation { kInterpolationLinear = 0, kInterpolationNone = 1 };

// The sound source as a note sees it.
struct VoiceSource {
  const int16_t* frames = nullptr; // interleaved signed 16-bit frames
  int32_t size = 0;                // frames
  int32_t channels = 1;            // 1 or 2
  int32_t rate = 44100;            // frames per second
  int32_t rootNote = 60;           // the source's root note for the played note
};

// The instrument's variables a note start reads; loop points and loop mode already resolved
// for multi-sample sources.
struct VoiceNoteSettings {
  int32_t volume = 0x80;
  int32_t attenuate = 0xFF;
  int32_t pan = 0x7F;
  int32_t rootNote = 60;
  int32_t fineTune = 0x7F;
  int32_t loopMode = kLoopNone;
  int32_t start = 0;     // frames
  int32_t loopStart = 0; // frames
  int32_t loopEnd = 0;   // frames ("end")
  int32_t slices = 1;
  int32_t filterCut = 0xFF;
  int32_t filterRes = 0;
  int32_t crush = 16;
  int32_t crushDrive = 0xFF;
  int32_t downsample = 0;
  int32_t feedbackTune = 0xB0;
  int32_t feedbackMix = 0;
};

// The instrument's variables every render reads, and the tick clock.
struct VoiceRenderSettings {
  int32_t interpolation = kInterpolationLinear;
  int32_t loopMode = kLoopNone;
  int32_t filterType = 0;
  int32_t filterMode = 0;
  bool legacyDownsampling = false;
  float framesPerTableTick = 918.75f; // output frames
  // Computes every frame through the plain per-frame path; the result is the same bits.
  // Tests use it to check the specialised loops.
  bool referencePath = false;
};

class SampleVoice {
public:
  SampleVoice();
  SampleVoice(const SampleVoice&) = delete;
  SampleVoice& operator=(const SampleVoice&) = delete;

  // Prepares the voice for a note (0-127). outputRate is the output's frame rate.
  // Returns false when the note cannot sound (no frames, or a slicer note past the slices).
  bool Start(ChannelState& channel, const VoiceSource& source, const VoiceNoteSettings& settings,
             int note, bool newInstrument, float outputRate, float framesPerTableTick);

  // Renders size stereo frames into buffer (two 32-bit values per frame, overwritten).
  // updateTick: the tick is a table tick. False when the voice wrote nothing. form, when
  // given: the caller's gain and whether it takes mono (MixForm). A gain from 0 to 32767 is
  // applied here, to each value written to the buffer (not to the feedback line), exactly as
  // the caller would apply it, and form->gain becomes 0x8000; other gains are left. A mono
  // voice whose two sides stay equal through the buffer (its pan gains are equal and no
  // updater runs) writes mono when allowed, and says so in form->mono.
  bool Render(ChannelState& channel, int32_t* buffer, int size, bool updateTick,
              const VoiceRenderSettings& settings, MixForm* form = nullptr);

  // The instrument's share of a command (code and 16-bit parameter).
  void ProcessCommand(const ChannelState& channel, uint32_t command, uint16_t parameter,
                      const VoiceRenderSettings& settings);

  // Forgets the bound frames (the instrument lost its sample).
  void Unbind() { samples_ = nullptr; }
  // Back to the state of a voice that never played.
  void Reset();

  // State for traces, views and tests.
  bool IsBound() const { return samples_ != nullptr; }
  const int16_t* GetFrames() const { return samples_; }
  bool IsFinished() const { return finished_ != 0; }
  bool IsReversed() const { return reverse_ != 0; }
  float GetPosition() const { return position_; }
  int32_t GetSpeed() const { return speed_; }
  int32_t GetBaseSpeed() const { return baseSpeed_; }
  int32_t GetVolume() const { return volume_; }
  int32_t GetCutoff() const { return cutoff_; }
  int32_t GetResonance() const { return resonance_; }
  int32_t GetPan() const { return pan_; }
  int32_t GetFeedbackMix() const { return feedbackMix_; }
  int32_t GetFeedbackTune() const { return feedbackTune_; }
  int32_t GetLoopStart() const { return loopStart_; }
  int32_t GetLoopEnd() const { return loopEnd_; }
  int32_t GetStartFrame() const { return startFrame_; }
  int GetCrushBits() const { return crushBits_; }
  int GetDrive() const { return drive_; }
  int GetDownsample() const { return downsample_; }
  int GetNote() const { return note_; }
  int GetFeedbackMode() const { return feedbackMode_; }
  int GetFeedbackWriteIndex() const { return feedbackWrite_; }
  int GetFeedbackReadIndex() const { return feedbackRead_; }
  bool IsRetriggerOn() const { return retriggerOn_ != 0; }
  int GetRetriggerPeriod() const { return retriggerPeriod_; }
  int GetRetriggerCountdown() const { return retriggerCountdown_; }
  int GetRetriggerAdvance() const { return retriggerAdvance_; }
  int GetActiveCount() const { return activeCount_; }
  const I_SRPUpdater* GetActive(int index) const;
  const VolumeRamp& GetVolumeRamp() const { return volumeRamp_; }
  const Panner& GetPanner() const { return panner_; }
  const FCRamp& GetCutoffRamp() const { return cutoffRamp_; }
  const FRRamp& GetResonanceRamp() const { return resonanceRamp_; }
  const FBMixRamp& GetFeedbackMixRamp() const { return feedbackMixRamp_; }
  const FBTunRamp& GetFeedbackTuneRamp() const { return feedbackTuneRamp_; }
  const LinSpeedRamp& GetPitchRamp() const { return pitchRamp_; }
  const LogSpeedRamp& GetLegatoRamp() const { return legatoRamp_; }
  const LogSpeedRamp& GetFineTuneRamp() const { return fineTuneRamp_; }
  const Arp& GetArp() const { return arp_; }

  // Per-buffer gains and masks (exposed for tests).
  struct Gains {
    uint32_t crushMask;      // AND mask of the crusher
    int32_t driveGain;       // Q15
    uint32_t downsampleMask; // AND mask of frame offsets
    int32_t volumeGain;      // Q15
    int32_t attenuationGain; // Q15
    int32_t gainA;           // Q15, to the left output
    int32_t gainB;           // Q15, to the right output
  };
  Gains MakeGains() const;

private:
  friend class VoiceRenderer;

  enum UpdaterSlot {
    kSlotVolume,
    kSlotPan,
    kSlotCutoff,
    kSlotResonance,
    kSlotFeedbackMix,
    kSlotFeedbackTune,
    kSlotPitch,
    kSlotLegato,
    kSlotFineTune,
    kSlotArp,
    kSlotCount
  };

  I_SRPUpdater& Slot(int slot);
  void Enable(int slot);
  void Disable(int slot);
  void DisableAll();
  // Trigger on every active updater, then the record they add up to.
  SRPRecord CollectUpdaters(bool tableTick);
  // Sets the feedback mode and read index from the write index; only with a feedback mix.
  void SetupFeedback(int loopMode);

  void SetupSlide(int slot, LinearRamp& ramp, float target, int32_t current, int32_t base,
                  int speed, float framesPerTableTick);
  void SetupLogSpeed(int slot, LogSpeedRamp& ramp, float target, float current, int speed);

  // Hot: read by the frame loop.
  const int16_t* samples_ = nullptr; // the source's interleaved frames, none when unbound
  int32_t size_ = 0;                 // source frames
  int32_t channels_ = 1;             // 1 or 2
  float position_ = 0;               // source frames, kept between buffers
  int32_t speed_ = 0;                // Q15 source frames per output frame
  int32_t volume_ = 0;               // "volume" x 32768
  int32_t attenuation_ = 0;          // "attenuate" x 32768
  int32_t pan_ = 0;                  // "pan" x 32768
  int32_t cutoff_ = 0x8000;          // Q15
  int32_t resonance_ = 0;            // Q15
  int32_t feedbackTune_ = 0;         // Q15
  int32_t feedbackMix_ = 0;          // Q15
  int32_t startFrame_ = 0;           // frames, origin of downsampling
  int32_t loopStart_ = 0;            // frames
  int32_t loopEnd_ = 0;              // frames
  int32_t feedbackWrite_ = 0;        // stereo frames into the channel's line, 0-3499
  int32_t feedbackRead_ = 0;         // stereo frames into the channel's line, 0-3499
  uint8_t reverse_ = 0;              // 1 while moving backwards
  uint8_t finished_ = 0;             // 1 once a non-looping voice reached its end
  uint8_t feedbackMode_ = 0;         // 0 off, 1 add, 2 subtract
  uint8_t crushBits_ = 16;           // bits kept, 1-16
  uint8_t drive_ = 0xFF;             // drive ahead of the crusher, 0-255
  uint8_t downsample_ = 0;           // sample-and-hold of 2^n frames, 0-8
  uint8_t note_ = 0;                 // the note this voice plays

  // Cold: note start, commands and per-tick work.
  int32_t baseSpeed_ = 0;        // Q15 source frames per output frame
  int32_t baseVolume_ = 0;       // volume units
  int32_t basePan_ = 0;          // pan units
  int32_t baseCutoff_ = 0x8000;  // Q15
  int32_t baseResonance_ = 0;    // Q15
  int32_t baseFeedbackTune_ = 0; // Q15
  int32_t baseFeedbackMix_ = 0;  // Q15
  uint8_t retriggerOn_ = 0;
  int32_t retriggerPeriod_ = 0;    // table ticks
  int32_t retriggerCountdown_ = 0; // table ticks
  int32_t retriggerAdvance_ = 0;   // table ticks
  int32_t updateCountdown_ = 0;    // output frames to the next parameter update

  VolumeRamp volumeRamp_;
  Panner panner_;
  FCRamp cutoffRamp_;
  FRRamp resonanceRamp_;
  FBMixRamp feedbackMixRamp_;
  FBTunRamp feedbackTuneRamp_;
  LinSpeedRamp pitchRamp_;
  LogSpeedRamp legatoRamp_;
  LogSpeedRamp fineTuneRamp_;
  Arp arp_;
  uint8_t active_[kSlotCount] = {}; // slots of the enabled updaters, in the order enabled
  int activeCount_ = 0;
};
