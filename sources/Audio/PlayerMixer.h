// The sequencer's handle on the mixing graph: per-channel start and stop of instruments,
// muting, the last notes, the clip indicator, file rendering and the pre-listen
// streamer. Init, Close, Start and Stop run on the main thread while no tick runs; Update
// and the channel operations run on the render thread inside the mixing lock, or on the
// main thread holding that lock (Lock/Unlock).
//
// Observers (the player) are told of each render tick before the graph renders it. Add and remove
// them only while the output is stopped (before Start, after Stop) or while holding the mixing
// lock.
#pragma once

#include "Audio/AudioFileStreamer.h"
#include "Audio/PlayerChannel.h"
#include "Foundation/T_Singleton.h"
#include "Model/Song/SongLimits.h"
#include "System/AudioEvent.h"

#include <atomic>
#include <memory>
#include <string>

class AudioOut;
class I_Instrument;
class Project;

class PlayerMixer : public T_Singleton<PlayerMixer>,
                    public AudioEventSubject,
                    public AudioEventObserver {
public:
  static constexpr unsigned char kNoNote = 255;

  PlayerMixer();
  ~PlayerMixer() override;

  // Builds and opens the mixing graph (MixerService::Init); false when the output could not
  // be had. Places the streamer on bus 8 and each channel on its bus. The project gives the
  // master volume at every tick; without one (tools and tests that drive the graph alone)
  // the buses keep their volume.
  bool Init(Project* project);
  // Takes the graph apart; after Stop.
  void Close();
  // Starts the ticks: observes the mixing service, forgets the last notes, starts the
  // output. Called when a project is opened, not when playback starts.
  void Start();
  // Stops the ticks; waits for the output's last tick, so never under the mixing lock.
  void Stop();
  // One tick (the mixing service's notification): the player advances, the channels take
  // their buses, the master volume is applied and the clip flag copied.
  void OnNotify(const AudioEvent& event) override;

  // Channel arguments are 0..7.
  bool StartInstrument(int channel, I_Instrument* instrument, unsigned char note,
                       bool newInstrument);
  void StopInstrument(int channel);
  void StopChannel(int channel);
  void SetChannelPlaying(int channel);
  bool IsChannelPlaying(int channel);
  I_Instrument* GetInstrument(int channel);
  I_Instrument* GetLastInstrument(int channel);
  void SetChannelMute(int channel, bool muted);
  bool IsChannelMuted(int channel);
  // The last note started on the channel, kNoNote when none; the views show it.
  unsigned char GetLastNote(int channel);

  bool Clipped() const { return clipped_; }
  int GetPlayedBufferLevel();
  AudioOut* GetOut();
  void Lock();
  void Unlock();
  void StartRendering();
  void StopRendering();
  // The pre-listen streamer (AudioFileStreamer), under the mixing lock, which these take
  // themselves (it may be held already). False with the reason when the file does not play.
  bool StartStreaming(const char* path, std::string* reason = nullptr);
  void StopStreaming();
  AudioFileStreamer& GetStreamer() { return *streamer_; }

  PlayerChannel& GetChannel(int channel) { return *channels_[channel]; }
  Project* GetProject() const { return project_; }

private:
  Project* project_ = nullptr;
  bool clipped_ = false;
  I_Instrument* lastInstrument_[SONG_CHANNEL_COUNT] = {};
  // Read by the views on the main thread while the ticks write them: whole atomic bytes.
  std::atomic<unsigned char> channelPlaying_[SONG_CHANNEL_COUNT] = {};
  std::unique_ptr<AudioFileStreamer> streamer_;
  std::unique_ptr<PlayerChannel> channels_[SONG_CHANNEL_COUNT];
  std::atomic<unsigned char> lastNote_[SONG_CHANNEL_COUNT];
  bool observing_ = false;
};
