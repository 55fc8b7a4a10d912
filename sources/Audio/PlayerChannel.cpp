// A song channel of the mixing graph; see the header for threads.
#include "Audio/PlayerChannel.h"

#include "Audio/MixBus.h"
#include "Audio/MixerService.h"
#include "Model/Instruments/I_Instrument.h"
#include "Model/Project/SyncMaster.h"

// Ties one song channel to its current instrument and its bus. Both render methods hand the
// channel index and the table-tick flag to the instrument, and apply the mute only to the result.
// Start and Stop change the instrument, SetMixBus and Reset the bus, independently of each other.
bool PlayerChannel::Render(int32_t* buffer, int frameCount) {
  if (instrument_ == nullptr) {
    return false;
  }
  bool sound =
      instrument_->Render(index_, buffer, frameCount, SyncMaster::GetInstance()->IsTableTick());
  return sound && !IsMuted();
}

bool PlayerChannel::RenderScaled(int32_t* buffer, int frameCount, MixForm& form) {
  if (instrument_ == nullptr) {
    form.mono = false;
    return false;
  }
  bool sound = instrument_->RenderScaled(index_, buffer, frameCount,
                                         SyncMaster::GetInstance()->IsTableTick(), form);
  return sound && !IsMuted();
}

bool PlayerChannel::Start(I_Instrument* instrument, unsigned char note, bool newInstrument) {
  if (instrument_ != nullptr) {
    instrument_->Stop(index_);
  }
  // Cleared before the new start, so a null or refused instrument leaves the channel empty, not on
  // the one just stopped.
  instrument_ = nullptr;
  if (instrument == nullptr) {
    return false;
  }
  if (!instrument->Start(index_, note, newInstrument)) {
    return false;
  }
  instrument_ = instrument;
  return true;
}

void PlayerChannel::Stop() {
  if (instrument_ != nullptr) {
    instrument_->Stop(index_);
  }
  instrument_ = nullptr;
}

void PlayerChannel::SetMixBus(int index) {
  if (index == busIndex_) {
    return;
  }
  if (bus_ != nullptr) {
    bus_->Remove(*this);
  }
  bus_ = MixerService::GetInstance()->GetBus(index);
  if (bus_ != nullptr) {
    bus_->Insert(*this);
    busIndex_ = index;
  } else {
    // Index 10 has no bus: storing -1 instead of 10 makes a later call with 10 look it up again.
    busIndex_ = -1;
  }
}

void PlayerChannel::Reset() {
  if (bus_ != nullptr) {
    bus_->Remove(*this);
  }
  bus_ = nullptr;
  SetMute(false);
  busIndex_ = -1;
}
