// The output that feeds a sound device driver: renders each tick into its mix buffer,
// converts it to 16 bits with saturation and queues it on the driver. Init, Close, Start
// and Stop run on the main thread; Trigger on the render thread under the mixing lock;
// Update on the render thread (ticks) and on the device's thread (block notices).
#pragma once

#include "Audio/AudioDriver.h"
#include "Audio/AudioOut.h"

#include <atomic>
#include <memory>

class AudioOutDriver : public AudioOut, public AudioEventObserver {
public:
  // Takes ownership of the driver.
  explicit AudioOutDriver(AudioDriver* driver);
  ~AudioOutDriver() override;

  bool Init() override;
  void Close() override;
  void Start() override;
  void Stop() override;
  void Trigger() override;
  bool Clipped() override { return clipped_.load(std::memory_order_relaxed); }
  int GetPlayedBufferLevel() override { return driver_->GetPlayedBufferLevel(); }
  std::string GetAudioAPI() override { return driver_->GetSettings().audioAPI; }
  std::string GetAudioDevice() override { return driver_->GetSettings().audioDevice; }
  int GetAudioBufferSize() override { return driver_->GetSettings().bufferSize; }
  int GetAudioRequestedBufferSize() override { return driver_->GetSettings().bufferSize; }
  int GetAudioPreBufferCount() override { return driver_->GetSettings().preBufferCount; }
  double GetStreamTime() override { return driver_->GetStreamTime(); }
  long GetNextTickSerial() override { return driver_->GetNextTickSerial(); }
  DeviceClockSubject* GetDeviceClock() override { return &driver_->GetDeviceClock(); }

  // The driver's notification, passed on to the output's observers.
  void OnNotify(const AudioEvent& event) override { Notify(event); }

  AudioDriver* GetDriver() { return driver_.get(); }
  // Frames of the last tick.
  int GetFrameCount() const { return frameCount_; }

private:
  std::unique_ptr<AudioDriver> driver_;
  std::atomic<bool> clipped_{false};
  bool hasSound_ = false;
  // 10000 stereo frames of graph values and of 16-bit samples, allocated by Init.
  int32_t* mixBuffer_ = nullptr;
  int16_t* outBuffer_ = nullptr;
  int frameCount_ = 0;
  bool open_ = false;
  bool started_ = false;
};
