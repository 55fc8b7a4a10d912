// The mixing graph's owner; see the header for threads.
#include "Audio/MixerService.h"

#include "Audio/Audio.h"
#include "Audio/AudioOut.h"
#include "Audio/DummyAudioOut.h"
#include "Foundation/FourCC.h"
#include "Midi/MidiService.h"
#include "Model/Song/SongLimits.h"
#include "System/Config.h"
#include "System/Console/Trace.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

MixerService::MixerService() = default;

MixerService::~MixerService() {
  Stop();
  Close();
}

int MixerService::RenderModeOf(const char* value) {
  if (value == nullptr) {
    return MRM_PLAYBACK;
  }
  if (std::strcmp(value, "FILE") == 0) {
    return MRM_FILE;
  }
  if (std::strcmp(value, "FILESPLIT") == 0) {
    return MRM_FILESPLIT;
  }
  if (std::strcmp(value, "FILERT") == 0) {
    return MRM_FILERT;
  }
  if (std::strcmp(value, "FILESPLITRT") == 0) {
    return MRM_FILESPLITRT;
  }
  return MRM_PLAYBACK;
}

bool MixerService::Init() {
  // A graph left from an Init without Close is taken apart first, so nothing is added twice.
  if (out_ != nullptr || lock_ != nullptr) {
    Close();
  }
  renderMode_ = RenderModeOf(Config::GetInstance()->GetValue("RENDER"));

  if (renderMode_ == MRM_FILE || renderMode_ == MRM_FILESPLIT) {
    ownedOut_ = std::make_unique<DummyAudioOut>();
    out_ = ownedOut_.get();
  } else {
    Audio* audio = Audio::GetInstance();
    out_ = audio != nullptr ? audio->GetFirst() : nullptr;
  }
  if (out_ == nullptr) {
    lock_ = std::make_unique<SysMutex>();
    Trace::Error("Failed to get output");
    return false;
  }

  for (MixBus& bus : buses_) {
    master_.Insert(bus);
  }
  // Every bus may sound at once, in ticks as long as the output makes them: the master's
  // buffers for that exist before the first tick, so the render thread allocates none.
  master_.Reserve(kBusCount, AudioOut::kMaxTickFrames);
  bool opened = out_->Init();
  opened_ = opened;
  if (opened) {
    out_->Insert(master_);
  }
  if (renderMode_ == MRM_FILE || renderMode_ == MRM_FILERT) {
    out_->SetFileRenderer("project:mixdown.wav");
  } else if (renderMode_ == MRM_FILESPLIT || renderMode_ == MRM_FILESPLITRT) {
    for (int i = 0; i < SONG_CHANNEL_COUNT; i++) {
      char path[32];
      std::snprintf(path, sizeof(path), "project:channel%d.wav", i);
      buses_[i].SetFileRenderer(path);
    }
  }
  lock_ = std::make_unique<SysMutex>();
  if (opened) {
    Trace::Log("AUDIO", "Out initialized");
  } else {
    Trace::Error("Failed to get output");
  }
  return opened;
}

void MixerService::Close() {
  if (out_ != nullptr) {
    out_->EnableRendering(false);
    out_->Close();
    out_->Empty();
  }
  master_.Empty();
  ownedOut_.reset();
  out_ = nullptr;
  for (MixBus& bus : buses_) {
    bus.EnableRendering(false);
    bus.Empty();
  }
  opened_ = false;
  lock_.reset();
}

void MixerService::Start() {
  if (out_ == nullptr || !opened_ || observing_) {
    return;
  }
  MidiService* midi = MidiService::GetInstance();
  if (midi != nullptr) {
    midi->Start();
    // The MIDI service releases each tick's messages when the device plays the tick.
    midiClock_ = out_->GetDeviceClock();
    if (midiClock_ != nullptr) {
      midiClock_->AddObserver(*midi);
      midiObserver_ = midi;
    }
  }
  out_->AddObserver(*this);
  observing_ = true;
  out_->Start();
}

void MixerService::Stop() {
  if (out_ == nullptr || !observing_) {
    return;
  }
  out_->Stop();
  out_->RemoveObserver(*this);
  observing_ = false;
  // After the output: no tick and no device block runs any more, so the MIDI service can
  // send what the last playback left queued (its note-offs and stop) before it closes.
  if (midiClock_ != nullptr && midiObserver_ != nullptr) {
    midiClock_->RemoveObserver(*midiObserver_);
  }
  midiClock_ = nullptr;
  midiObserver_ = nullptr;
  MidiService* midi = MidiService::GetInstance();
  if (midi != nullptr) {
    midi->Stop();
  }
}

MixBus* MixerService::GetBus(int index) {
  return index >= 0 && index < kBusCount ? &buses_[index] : nullptr;
}

void MixerService::SetMasterVolume(int percent) {
  // The percentage comes from the project; a product past 32 bits is held at the range.
  const int64_t product = static_cast<int64_t>(percent) * 327;
  const int gain = static_cast<int>(product > INT32_MAX ? INT32_MAX
                                    : product < INT32_MIN ? INT32_MIN
                                                          : product);
  for (MixBus& bus : buses_) {
    bus.SetVolume(gain);
  }
}

bool MixerService::Clipped() {
  return out_ != nullptr && out_->Clipped();
}

int MixerService::GetPlayedBufferLevel() {
  return out_ != nullptr ? out_->GetPlayedBufferLevel() : 0;
}

void MixerService::EnableRendering(bool enable) {
  switch (renderMode_) {
  case MRM_FILE:
  case MRM_FILERT:
    if (out_ != nullptr) {
      out_->EnableRendering(enable);
    }
    break;
  case MRM_FILESPLIT:
  case MRM_FILESPLITRT:
    for (int i = 0; i < SONG_CHANNEL_COUNT; i++) {
      buses_[i].EnableRendering(enable);
    }
    break;
  default:
    break;
  }
}

void MixerService::StartRendering() {
  if (out_ != nullptr) {
    out_->RestartTickClock();
  }
  EnableRendering(true);
}

void MixerService::Lock() {
  if (lock_ != nullptr) {
    lock_->Lock();
  }
}

void MixerService::Unlock() {
  if (lock_ != nullptr) {
    lock_->Unlock();
  }
}

void MixerService::OnNotify(const AudioEvent& event) {
  if (event != AudioEvent::kRenderTick || out_ == nullptr) {
    return;
  }
  Lock();
  Notify(event);
  MidiService* midi = MidiService::GetInstance();
  if (midi != nullptr) {
    midi->OnTickRendering(out_->GetNextTickSerial());
  }
  out_->Trigger();
  Unlock();
}

void MixerService::Execute(uint32_t id, float value) {
  if (value <= 0.5f) {
    return;
  }
  Audio* audio = Audio::GetInstance();
  if (audio == nullptr) {
    return;
  }
  int volume = audio->GetMixerVolume();
  if (id == FourCC("VLDN")) {
    if (volume > 0) {
      volume--;
    }
  } else if (id == FourCC("VLUP")) {
    if (volume < 100) {
      volume++;
    }
  } else {
    return;
  }
  audio->SetMixerVolume(volume);
}
