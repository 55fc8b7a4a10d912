// The SDL2 sound device; see the header for threads.
#include "Platform/SDLAudioDriver.h"

#include "Platform/SDLAudioDriverThread.h"
#include "System/Console/Trace.h"
#include "System/System.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

SDLAudioDriver::SDLAudioDriver(const AudioSettings& settings) : AudioDriver(settings) {}

// The order matters: stopping ends the render thread and pauses the handler before closing frees
// the buffers they use.
SDLAudioDriver::~SDLAudioDriver() {
  StopDriver();
  CloseDriver();
}

bool SDLAudioDriver::InitDriver() {
  if (device_ != 0) {
    return true;
  }
  // Only a subsystem started here is shut down by this driver; one that was already running is
  // left alone.
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Trace::Error("Couldn't open sdl audio: %s\n", SDL_GetError());
      return false;
    }
    subsystemStarted_ = true;
  }
  SDL_AudioSpec desired;
  SDL_zero(desired);
  desired.freq = 44100;
  desired.format = AUDIO_S16LSB;
  desired.channels = 2;
  desired.samples = static_cast<Uint16>(settings_.bufferSize);
  desired.callback = AudioCallback;
  desired.userdata = this;
  SDL_AudioSpec obtained;
  SDL_zero(obtained);
  // No changes allowed: SDL converts if the hardware wants another format, so the handler
  // always deals in 44100 Hz 16-bit stereo.
  // The names "AUDIODEVICE" can take.
  const int devices = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < devices; i++) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    Trace::Log("AUDIO", "Playback device %d: %s", i, name != nullptr ? name : "(unnamed)");
  }
  // "AUDIODEVICE" names one of SDL's playback devices; empty, the system's default.
  const char* deviceName =
      settings_.audioDevice.empty() ? nullptr : settings_.audioDevice.c_str();
  // SDL opens the device paused, so the handler cannot run before StartDriver and the buffers
  // below can be allocated afterwards.
  device_ = SDL_OpenAudioDevice(deviceName, 0, &desired, &obtained, 0);
  if (device_ == 0) {
    Trace::Error("Couldn't open sdl audio device %s: %s",
                 deviceName != nullptr ? deviceName : "(default)", SDL_GetError());
    if (subsystemStarted_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystemStarted_ = false;
    }
    return false;
  }
  char driverName[256];
  const char* name = SDL_GetCurrentAudioDriver();
  std::snprintf(driverName, sizeof(driverName), "%s", name != nullptr ? name : "");
  blockSize_ = static_cast<int>(obtained.size);
  // FillDevice fetches more only while less than one block is staged, so a tick of up to
  // kMaxTickBytes fits whole behind the rest.
  stagingSize_ = blockSize_ + kMaxTickBytes;
  stagingAllocation_ = static_cast<Uint8*>(SYS_MALLOC(stagingSize_ + 3));
  silence_ = static_cast<Uint8*>(SYS_MALLOC(blockSize_ > 0 ? blockSize_ : 1));
  if (stagingAllocation_ == nullptr || silence_ == nullptr) {
    Trace::Error("Couldn't open sdl audio: %s\n", "out of memory");
    CloseDriver();
    return false;
  }
  // Rounds up to a multiple of 4, which the 3 spare bytes allow for: an address ending in 5
  // becomes one ending in 8. The unrounded pointer is kept because that is the one to free.
  staging_ = reinterpret_cast<Uint8*>((reinterpret_cast<uintptr_t>(stagingAllocation_) + 3) &
                                      ~static_cast<uintptr_t>(3));
  std::memset(silence_, 0, blockSize_);
  Trace::Log("AUDIO", "%s successfully opened with %d samples", driverName, blockSize_ / 4);
  Trace::Log("AUDIO", "Opened device %s of driver %s: %d Hz, %d channels, %d frames per block",
             deviceName != nullptr ? deviceName : "(default)", driverName, obtained.freq,
             obtained.channels, blockSize_ / 4);
  // A tick reaches the speaker after the silent blocks queued ahead and the device's block.
  const int frames = blockSize_ / 4;
  // With 8 blocks of 1024 frames at 44100 Hz this is 9 * 1024 * 1000 / 44100, that is 208 ms.
  const int latency =
      obtained.freq > 0 ? (settings_.preBufferCount + 1) * frames * 1000 / obtained.freq : 0;
  Trace::Log("AUDIO", "Latency about %d ms: %d blocks of %d frames queued ahead", latency,
             settings_.preBufferCount, frames);
  return true;
}

void SDLAudioDriver::CloseDriver() {
  // The device goes first, since closing it ends the handler that reads the staging area. Each
  // member is cleared, so a second call does no harm, as when the destructor follows a failed
  // InitDriver.
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  SYS_FREE(silence_);
  SYS_FREE(stagingAllocation_);
  silence_ = nullptr;
  stagingAllocation_ = nullptr;
  staging_ = nullptr;
  if (subsystemStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted_ = false;
  }
}

bool SDLAudioDriver::StartDriver() {
  // A second start changes nothing and answers true; without an open device the answer is false.
  if (device_ == 0 || thread_ != nullptr) {
    return device_ != 0;
  }
  SysSemaphore* semaphore = SysSemaphore::Create(0, 4);
  if (semaphore == nullptr) {
    Trace::Error("Could not create the render semaphore");
    return false;
  }
  thread_ = std::make_unique<SDLAudioDriverThread>(*this, semaphore);
  underruns_.store(0, std::memory_order_relaxed);
  underrunRuns_.store(0, std::memory_order_relaxed);
  entriesTaken_.store(0, std::memory_order_relaxed);
  if (!thread_->Start()) {
    Trace::Error("Could not start the render thread");
    thread_.reset();
    return false;
  }
  // The device is still paused, so the handler's state can be reset here without a lock.
  readPosition_ = 0;
  writePosition_ = 0;
  FreeBuffer(partial_);
  partial_ = nullptr;
  partialOffset_ = 0;
  const int count = settings_.preBufferCount;
  deliveredFrames_ = 0;
  // Every entry the handler finishes posts the render thread once, silent ones included, so these
  // blocks set both the queue's depth and the pace of rendering.
  for (int i = 0; i < count; i++) {
    AddSilence(reinterpret_cast<const int16_t*>(silence_), blockSize_ / 4);
  }
  // With nothing queued no entry would be finished and no post would come, so the first tick is
  // asked for here.
  if (count <= 0) {
    thread_->Post();
  }
  SDL_PauseAudioDevice(device_, 0);
  startTicks_ = SDL_GetTicks();
  return true;
}

void SDLAudioDriver::StopDriver() {
  if (thread_ == nullptr) {
    return;
  }
  // The thread is waited for, rather than given a fixed time, so it is never deleted while
  // its last tick runs.
  thread_->RequestTermination();
  while (!thread_->IsFinished()) {
    SDL_Delay(1);
  }
  // Pausing waits for a running audio handler; afterwards none posts the semaphore.
  SDL_PauseAudioDevice(device_, 1);
  thread_.reset();
  FreeBuffer(partial_);
  partial_ = nullptr;
  const int underruns = underruns_.load(std::memory_order_acquire);
  if (underruns > 0) {
    Trace::Log("AUDIO", "%d underruns while playing", underruns);
  }
}

double SDLAudioDriver::GetStreamTime() {
  // This is time elapsed since the start, not frames played. The unsigned subtraction stays right
  // when SDL's tick counter wraps once.
  return (SDL_GetTicks() - startTicks_) * 0.001;
}

void SDLAudioDriver::AudioCallback(void* userdata, Uint8* stream, int len) {
  static_cast<SDLAudioDriver*>(userdata)->FillDevice(stream, len);
}

void SDLAudioDriver::FillDevice(Uint8* destination, int len) {
  // A request larger than the staging area could never be gathered and the loop below would not
  // end. The silence given instead consumes no entry and does not advance deliveredFrames_.
  if (staging_ == nullptr || len > stagingSize_) {
    std::memset(destination, 0, len);
    return;
  }
  // Gathers until len bytes are staged. For example, with len 4096, 1096 bytes staged and a tick
  // of 3528, the total is 4624: 4096 are played and 528 stay for the next call.
  while (writePosition_ - readPosition_ < len) {
    const int staged = writePosition_ - readPosition_;
    // Moving the rest to the front leaves all free room behind it; the two ranges may overlap,
    // hence memmove.
    std::memmove(staging_, staging_ + readPosition_, staged);
    readPosition_ = 0;
    writePosition_ = staged;
    if (partial_ == nullptr) {
      partial_ = TakeBuffer();
      partialOffset_ = 0;
      if (partial_ != nullptr) {
        entriesTaken_.fetch_add(1, std::memory_order_acq_rel);
        if (partial_->tick >= 0) {
          // The tick's first frame follows the bytes staged before it.
          NotifyTickStaged(partial_->tick, deliveredFrames_ + (writePosition_ - readPosition_) / 4);
        }
      }
    }
    if (partial_ != nullptr) {
      const int room = stagingSize_ - writePosition_;
      // A tick that does not fit is copied in part; partial_ and partialOffset_ carry on from
      // there in a later pass or call.
      const int chunk = std::min(partial_->size - partialOffset_, room);
      std::memcpy(staging_ + writePosition_,
                  reinterpret_cast<const Uint8*>(partial_->Data()) + partialOffset_, chunk);
      writePosition_ += chunk;
      partialOffset_ += chunk;
      if (partialOffset_ >= partial_->size) {
        FreeBuffer(partial_);
        partial_ = nullptr;
        if (thread_ != nullptr) {
          thread_->Post();
        }
      }
    } else {
      // Underrun: one block of silence; the render thread is not waited for.
      const long taken = entriesTaken_.load(std::memory_order_relaxed);
      const int runs = underrunRuns_.load(std::memory_order_relaxed);
      // An unchanged entry count means the same run goes on: three silent blocks after entry 12
      // make one record of 3. The run count can grow past kUnderrunRecords, so the index is
      // checked here and must be by readers too.
      if (runs > 0 && runs <= kUnderrunRecords && underrunAt_[runs - 1] == taken) {
        underrunBlocks_[runs - 1]++;
      } else {
        if (runs < kUnderrunRecords) {
          underrunAt_[runs] = taken;
          underrunBlocks_[runs] = 1;
        }
        // Stored after the record is filled, with release order, so a reader that sees the new
        // count also sees the new record.
        underrunRuns_.store(runs + 1, std::memory_order_release);
      }
      underruns_.fetch_add(1, std::memory_order_acq_rel);
      // One pass ends the loop: it adds either len bytes or all the remaining room, and the full
      // staging area holds at least len.
      const int chunk = std::min(len, stagingSize_ - writePosition_);
      std::memset(staging_ + writePosition_, 0, chunk);
      writePosition_ += chunk;
    }
  }
  std::memcpy(destination, staging_ + readPosition_, len);
  // Advanced before the observers are told, so the total they get includes this block.
  deliveredFrames_ += len / 4;
  NotifyDeviceBlock(deliveredFrames_, len / 4);
  NotifyEvent(AudioEvent::kBlockPlayed);
  readPosition_ += len;
}
