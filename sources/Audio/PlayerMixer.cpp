// The sequencer's handle on the mixing graph; see the header for threads.
#include "Audio/PlayerMixer.h"

#include "Audio/Mixer.h"
#include "Audio/MixerService.h"
#include "Model/Project/Project.h"

// Joins the sequencer to the mixing graph: it owns the streamer and the song channels, and passes
// output, lock and file-rendering calls on to MixerService. Init comes before Start, and Stop
// before Close. While the output runs, each tick arrives through OnNotify, which lets the
// observers act first and then refreshes buses, volume and clip flag. Starting or stopping an
// instrument also updates the last-note record beside the channel.
PlayerMixer::PlayerMixer() : streamer_(std::make_unique<AudioFileStreamer>()) {
  for (int i = 0; i < SONG_CHANNEL_COUNT; i++) {
    channels_[i] = std::make_unique<PlayerChannel>(i);
    lastNote_[i] = kNoNote;
  }
}

PlayerMixer::~PlayerMixer() = default;

bool PlayerMixer::Init(Project* project) {
  MixerService* service = MixerService::GetInstance();
  // On failure neither the streamer nor the channels are placed, and project_ keeps its earlier
  // value.
  if (!service->Init()) {
    return false;
  }
  service->GetBus(MixerService::kStreamerBus)->Insert(*streamer_);
  // The bus table is read on every tick; placing the channels now means no tick has to
  // move them (which would allocate list nodes on the render thread).
  Mixer* mixer = Mixer::GetInstance();
  for (int i = 0; i < SONG_CHANNEL_COUNT; i++) {
    channels_[i]->SetMixBus(mixer->GetBus(i));
  }
  project_ = project;
  for (auto& instrument : lastInstrument_) {
    instrument = nullptr;
  }
  clipped_ = false;
  return true;
}

void PlayerMixer::Close() {
  // No tick runs any more: a file still open for pre-listen is let go with its project.
  streamer_->StopStreaming();
  for (auto& channel : channels_) {
    // Reset sets the bus index back to -1; with the old index kept, SetMixBus in the next Init
    // would return early and leave the channel off its bus.
    channel->Reset();
  }
  MixerService::GetInstance()->Close();
  project_ = nullptr;
}

void PlayerMixer::Start() {
  MixerService* service = MixerService::GetInstance();
  if (!observing_) {
    // Registered before the service starts, so the first tick already reaches OnNotify; the flag
    // keeps a repeated Start from registering twice.
    service->AddObserver(*this);
    observing_ = true;
  }
  for (auto& note : lastNote_) {
    note = kNoNote;
  }
  service->Start();
}

void PlayerMixer::Stop() {
  MixerService* service = MixerService::GetInstance();
  service->Stop();
  if (observing_) {
    service->RemoveObserver(*this);
    observing_ = false;
  }
}

void PlayerMixer::OnNotify(const AudioEvent& event) {
  // Observers run first, so a note started or a project volume changed here counts in the tick
  // about to be rendered.
  Notify(event);
  Mixer* mixer = Mixer::GetInstance();
  for (int i = 0; i < SONG_CHANNEL_COUNT; i++) {
    channels_[i]->SetMixBus(mixer->GetBus(i));
  }
  MixerService* service = MixerService::GetInstance();
  if (project_ != nullptr) {
    // A project volume of 100 becomes a bus gain of 100 × 327 = 32700, just below unity at 32768.
    service->SetMasterVolume(project_->GetMasterVolume());
  }
  // The service triggers the output only after this notification, so the flag describes earlier
  // audio, not the current tick.
  clipped_ = service->Clipped();
}

bool PlayerMixer::StartInstrument(int channel, I_Instrument* instrument, unsigned char note,
                                  bool newInstrument) {
  bool started = channels_[channel]->Start(instrument, note, newInstrument);
  // Recorded even when the start failed: GetLastInstrument then returns this instrument while
  // GetInstrument returns null.
  lastInstrument_[channel] = instrument;
  lastNote_[channel] = note;
  return started;
}

void PlayerMixer::StopInstrument(int channel) {
  channels_[channel]->Stop();
  // The last instrument and the playing mark stay as they are; StopChannel clears the mark as
  // well.
  lastNote_[channel] = kNoNote;
}

void PlayerMixer::StopChannel(int channel) {
  channels_[channel]->Stop();
  lastNote_[channel] = kNoNote;
  channelPlaying_[channel] = 0;
}

void PlayerMixer::SetChannelPlaying(int channel) { channelPlaying_[channel] = 1; }

bool PlayerMixer::IsChannelPlaying(int channel) { return channelPlaying_[channel] != 0; }

I_Instrument* PlayerMixer::GetInstrument(int channel) {
  return channels_[channel]->GetInstrument();
}

I_Instrument* PlayerMixer::GetLastInstrument(int channel) { return lastInstrument_[channel]; }

void PlayerMixer::SetChannelMute(int channel, bool muted) { channels_[channel]->SetMute(muted); }

bool PlayerMixer::IsChannelMuted(int channel) { return channels_[channel]->IsMuted(); }

unsigned char PlayerMixer::GetLastNote(int channel) { return lastNote_[channel]; }

int PlayerMixer::GetPlayedBufferLevel() {
  return MixerService::GetInstance()->GetPlayedBufferLevel();
}

AudioOut* PlayerMixer::GetOut() { return MixerService::GetInstance()->GetOut(); }

void PlayerMixer::Lock() { MixerService::GetInstance()->Lock(); }

void PlayerMixer::Unlock() { MixerService::GetInstance()->Unlock(); }

void PlayerMixer::StartRendering() { MixerService::GetInstance()->StartRendering(); }

void PlayerMixer::StopRendering() { MixerService::GetInstance()->StopRendering(); }

bool PlayerMixer::StartStreaming(const char* path, std::string* reason) {
  // The streamer's file changes hands only between ticks.
  MixerService* service = MixerService::GetInstance();
  service->Lock();
  const bool started = streamer_->StartStreaming(path, reason);
  service->Unlock();
  return started;
}

void PlayerMixer::StopStreaming() {
  MixerService* service = MixerService::GetInstance();
  service->Lock();
  streamer_->StopStreaming();
  service->Unlock();
}
