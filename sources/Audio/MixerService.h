// The mixing graph's owner: the output, the master bus and ten buses, the render mode and
// the mixing lock, the one lock that serialises each tick with every change the user
// interface makes to the model or the player. Init, Close, Start, Stop and the rendering
// switches run on the main thread; Update (one tick) on the output's thread.
#pragma once

#include "Audio/MixBus.h"
#include "Foundation/T_Singleton.h"
#include "System/AudioEvent.h"
#include "System/Process/Process.h"

#include <cstdint>
#include <memory>

class AudioOut;
class MidiService;

// "RENDER" configuration values.
enum MixerRenderMode {
  MRM_PLAYBACK = 0,   // absent or anything else: the sound device only
  MRM_FILE = 1,       // "FILE": offline, one mixdown file
  MRM_FILESPLIT = 2,  // "FILESPLIT": offline, one file per channel
  MRM_FILERT = 3,     // "FILERT": the device and one mixdown file
  MRM_FILESPLITRT = 4 // "FILESPLITRT": the device and one file per channel
};

// Passes each render tick on to its observers (the player mixer) before the output renders it.
class MixerService : public T_Singleton<MixerService>,
                     public AudioEventSubject,
                     public AudioEventObserver {
public:
  static constexpr int kBusCount = 10;
  // Bus of the pre-listen streamer.
  static constexpr int kStreamerBus = 8;

  MixerService();
  ~MixerService() override;

  // Reads "RENDER", builds the graph on the output of the mode and opens that output.
  // False, with "Failed to get output" in the log, when there is no output or it does not
  // open; the graph is assembled anyway.
  bool Init();
  // Takes the graph apart and closes the output. Not under the mixing lock.
  void Close();
  // Starts the MIDI service and the output, whose thread then drives the ticks.
  void Start();
  // Stops the output (waiting for its thread's last tick), then the MIDI service. Must not
  // be called while holding the mixing lock.
  void Stop();

  // Bus 0..9, none outside that range.
  MixBus* GetBus(int index);
  MixBus* GetMasterBus() { return &master_; }
  AudioOut* GetOut() { return out_; }
  // Gives every bus the gain percent × 327; the master bus and the output stay at unity.
  void SetMasterVolume(int percent);
  bool Clipped();
  int GetPlayedBufferLevel();
  int GetRenderMode() const { return renderMode_; }

  // Switches the writers of the render mode on or off: the output in the mixdown modes,
  // buses 0..7 in the split modes, nothing in playback mode.
  void EnableRendering(bool enable);
  // Playback starts (under the lock): the output's tick clock restarts on a whole frame and
  // the writers are switched on.
  void StartRendering();
  void StopRendering() { EnableRendering(false); }

  // The mixing lock; no effect while it does not exist (before Init, after Close).
  void Lock();
  void Unlock();

  // The output's notification: a render tick runs one tick under the lock (the player mixer is
  // notified, then the output renders and queues it); block notices are ignored.
  void OnNotify(const AudioEvent& event) override;

  // The volume keys: VLDN and VLUP with a value above 0.5 move the device volume by one
  // percent, within 0..100.
  void Execute(uint32_t id, float value);

  // The render mode named by a "RENDER" value (case-sensitive); none gives playback.
  static int RenderModeOf(const char* value);

private:
  AudioOut* out_ = nullptr;
  // The file-only output of the offline modes, owned; the device output belongs to Audio.
  std::unique_ptr<AudioOut> ownedOut_;
  MixBus master_;
  MixBus buses_[kBusCount];
  int renderMode_ = MRM_PLAYBACK;
  std::unique_ptr<SysMutex> lock_;
  bool opened_ = false;
  // The device clock the MIDI service observes while the output runs, and that service.
  DeviceClockSubject* midiClock_ = nullptr;
  MidiService* midiObserver_ = nullptr;
  bool observing_ = false;
};
