// The pre-listen streamer; threads as the header says.
#include "Audio/AudioFileStreamer.h"

#include "Model/Samples/WavFile.h"
#include "System/Config.h"
#include "System/Console/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

// A right shift of 16 or more leaves nothing of a 16-bit sample; a negative one is not a
// shift at all.
constexpr int kMaxShift = 15;

} // namespace

// Room for 2048 stereo frames, 4096 samples; a mono file fills at most half.
AudioFileStreamer::AudioFileStreamer() : block_(static_cast<size_t>(kBlockFrames) * 2) {}

AudioFileStreamer::~AudioFileStreamer() {
  Release();
}

bool AudioFileStreamer::StartStreaming(const char* path, std::string* reason) {
  // Cleared first, so that every failure below leaves Render with nothing to play. Release must
  // come before the new path and size are set, because its log line describes the previous stream.
  streaming_.store(false, std::memory_order_release);
  Release();
  path_ = path != nullptr ? path : "";
  Trace::Debug("Starting to stream %s", path_.c_str());
  shift_ = Config::GetInstance()->GetIntValue("PRELISTENATTENUATION", 1, 0, kMaxShift);
  Trace::Debug("Streaming shift is %d", shift_);

  std::string why;
  file_.reset(WavFile::Open(path_.c_str(), &why));
  // The block holds two samples per frame, so a file with more channels would not fit. Each
  // rejection drops the file and leads to the one failure exit below.
  if (file_ != nullptr && file_->GetChannelCount(-1) > 2) {
    why = "Unsupported channel count " + std::to_string(file_->GetChannelCount(-1));
    file_.reset();
  }
  if (file_ != nullptr && !file_->ReserveStreamBlock(kBlockFrames)) {
    why = "Failed to allocate the streaming buffer";
    file_.reset();
  }
  if (file_ == nullptr) {
    if (why.empty()) {
      why = "Cannot open the file";
    }
    Trace::Error("Failed to open streaming of %s: %s", path_.c_str(), why.c_str());
    if (reason != nullptr) {
      *reason = why;
    }
    return false;
  }
  channels_ = file_->GetChannelCount(-1);
  size_ = file_->GetSize(-1);
  position_ = 0;
  endedAt_.store(-1, std::memory_order_relaxed);
  cutShort_.store(false, std::memory_order_relaxed);
  // Set last, with release order, so that a render thread that sees it also sees the file, size
  // and position set above.
  streaming_.store(true, std::memory_order_release);
  return true;
}

void AudioFileStreamer::StopStreaming() {
  // The old value tells a manual stop from a stream that had already ended by itself, for which
  // only Release logs a line.
  const bool was = streaming_.exchange(false, std::memory_order_acq_rel);
  Release();
  if (was) {
    Trace::Debug("Streaming stopped");
  }
}

void AudioFileStreamer::Release() {
  // Swapping in -1 makes each ending reported once; a stream stopped before its end leaves -1 and
  // logs nothing here.
  const int ended = endedAt_.exchange(-1, std::memory_order_acq_rel);
  if (ended >= 0) {
    if (cutShort_.load(std::memory_order_relaxed)) {
      Trace::Error("Streaming of %s ended early: the file ends at frame %d of %d", path_.c_str(),
                   ended, size_);
    } else {
      Trace::Debug("Reached the end of %d samples", ended);
    }
  }
  file_.reset();
}

bool AudioFileStreamer::Render(int32_t* buffer, int frameCount) {
  if (!streaming_.load(std::memory_order_acquire) || file_ == nullptr || frameCount <= 0) {
    return false;
  }
  int n = frameCount;
  // The sum is widened to 64 bits so that it cannot overflow near the end of a huge file. With
  // 1000 frames, position 900 and a tick of 256, n becomes 100 and the other 156 frames stay
  // silent. Equality counts as the end too, and an empty file gives one silent tick.
  if (static_cast<int64_t>(position_) + n >= size_) {
    // The file's last frames, then silence; the stream is over after this tick.
    std::memset(buffer, 0, static_cast<size_t>(frameCount) * 2 * sizeof(int32_t));
    n = size_ - position_;
    endedAt_.store(size_, std::memory_order_relaxed);
    streaming_.store(false, std::memory_order_release);
  }
  // With the default shift of 1, a sample of 16384 is shifted by 2 to 4096, then scaled to
  // 134217728. The shift is at least 1, so the product always fits 32 bits.
  const int shift = shift_ + 1;
  int done = 0;
  while (done < n) {
    // A tick of 5000 frames is read as 2048, 2048 and 904.
    const int want = std::min(kBlockFrames, n - done);
    const int got = file_->StreamFrames(position_, want, block_.data());
    int32_t* out = buffer + 2 * static_cast<size_t>(done);
    for (int i = 0; i < got; i++) {
      const int16_t left = block_[static_cast<size_t>(i) * channels_];
      const int16_t right = channels_ == 2 ? block_[static_cast<size_t>(i) * 2 + 1] : left;
      out[2 * i] = (left >> shift) * 32768;
      out[2 * i + 1] = (right >> shift) * 32768;
    }
    position_ += got;
    done += got;
    // Leaving here also keeps a read of no frames from repeating for ever.
    if (got < want) {
      // The file on disk is shorter than its header said: silence from here, and the end.
      std::memset(buffer + 2 * static_cast<size_t>(done), 0,
                  static_cast<size_t>(frameCount - done) * 2 * sizeof(int32_t));
      cutShort_.store(true, std::memory_order_relaxed);
      endedAt_.store(position_, std::memory_order_relaxed);
      streaming_.store(false, std::memory_order_release);
      break;
    }
  }
  // True even for the tick that ended the stream, so that its last frames are still mixed.
  return true;
}
