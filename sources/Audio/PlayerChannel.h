// One song channel in the mixing graph: renders the channel's current instrument on the
// channel's bus. Render runs on the render thread under the mixing lock; Start, Stop, mute
// and bus changes run on the render thread (the sequencer) or on the main thread under the
// same lock.
#pragma once

#include "Audio/AudioModule.h"

#include <atomic>

class I_Instrument;
class MixBus;

class PlayerChannel : public AudioModule {
public:
  explicit PlayerChannel(int index) : index_(index) {}

  // False without an instrument. A muted channel still renders, so its instrument advances,
  // but reports no sound.
  bool Render(int32_t* buffer, int frameCount) override;
  // The instrument may take the gain into its own render.
  bool RenderScaled(int32_t* buffer, int frameCount, MixForm& form) override;

  // Stops the current instrument on this channel, then starts the new one; the channel
  // keeps it only when its start succeeded.
  bool Start(I_Instrument* instrument, unsigned char note, bool newInstrument);
  void Stop();
  I_Instrument* GetInstrument() const { return instrument_; }
  void SetMute(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
  bool IsMuted() const { return muted_.load(std::memory_order_relaxed); }

  // Moves the channel to bus index of the mixing service; the same index again does
  // nothing.
  void SetMixBus(int index);
  int GetMixBus() const { return busIndex_; }
  // Leaves the bus and clears the mute.
  void Reset();
  int GetIndex() const { return index_; }

private:
  int index_;
  I_Instrument* instrument_ = nullptr;
  std::atomic<bool> muted_{false};
  int busIndex_ = -1;
  MixBus* bus_ = nullptr;
};
