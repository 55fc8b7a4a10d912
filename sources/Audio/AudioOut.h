// An output of the mixing graph: the node at the top of the tree, and the subject whose
// notifications drive the ticks. Its observer (the mixing service) is told
// AudioEvent::kRenderTick to render one tick and AudioEvent::kBlockPlayed after every block
// the device consumed; an output with a device also offers the device's clock, which the MIDI
// service observes. Ticks are notified on the render thread, block notices on the device's
// thread; observers are added and removed on the main thread only while the output is stopped.
#pragma once

#include "Audio/AudioMixer.h"
#include "System/AudioEvent.h"

#include <string>

class AudioOut : public AudioMixer, public AudioEventSubject {
public:
  AudioOut() : AudioMixer("AudioOut") {}
  ~AudioOut() override = default;

  virtual bool Init() = 0;
  virtual void Close() = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // Renders one tick of the graph and hands it on (device queue or nothing). Render
  // thread, under the mixing lock.
  virtual void Trigger() = 0;
  virtual bool Clipped() = 0;
  virtual int GetPlayedBufferLevel() = 0;
  virtual std::string GetAudioAPI() = 0;
  virtual std::string GetAudioDevice() = 0;
  virtual int GetAudioBufferSize() = 0;
  virtual int GetAudioRequestedBufferSize() = 0;
  virtual int GetAudioPreBufferCount() = 0;
  // Seconds since the output started.
  virtual double GetStreamTime() = 0;
  // The serial number the device will give the next tick Trigger queues, -1 for an output
  // without a device (its ticks are never heard). Render thread.
  virtual long GetNextTickSerial() { return -1; }
  // The device's clock, none for an output without a device.
  virtual DeviceClockSubject* GetDeviceClock() { return nullptr; }

  // Frames of the next tick: the tick length of the musical clock plus the fraction carried
  // from the previous ticks, truncated; the new fraction is carried on. At most
  // kMaxTickFrames: a longer tick (a tempo below 12 BPM) is cut to the mix buffer.
  int GetPlaySampleCount();
  // Playback starts: the next tick begins on a whole frame, as the first tick of an offline
  // render does, so a song played through the device has the same tick lengths as its render
  // whatever fraction the ticks computed while stopped left. Under the mixing lock.
  void RestartTickClock() { carriedFraction_ = 0.0f; }

  // Notifies every observer with the given event, as the output's thread does.
  void NotifyEvent(AudioEvent event) { Notify(event); }

  // One tick holds at most this many frames: the mix buffer holds 80000 bytes.
  static constexpr int kMaxTickFrames = 10000;

protected:
  // Frames of the tick clock not yet played, 0 <= carried < 1.
  float carriedFraction_ = 0.0f;
};
