// WAV writing for file rendering; see the header for threads.
#include "Audio/WavFileWriter.h"

#include "Audio/FixedPoint.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/FileSystem.h"
#include "System/FileSystem/Path.h"
#include "System/System.h"

#include <cstring>

namespace {

void Put32(unsigned char* out, uint32_t value) {
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
  out[2] = static_cast<unsigned char>(value >> 16);
  out[3] = static_cast<unsigned char>(value >> 24);
}

void Put16(unsigned char* out, uint16_t value) {
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
}

constexpr int kSeekSet = 0;
constexpr int kSeekEnd = 2;

} // namespace

WavFileWriter::WavFileWriter(const Path& path) {
  fileName_ = path.GetPath();
  FileSystem* fs = FileSystem::GetInstance();
  file_ = fs != nullptr ? fs->Open(fileName_.c_str(), "w") : nullptr;
  if (file_ == nullptr) {
    failed_ = true;
    Trace::Error("Could not open %s for writing", fileName_.c_str());
    return;
  }
  unsigned char header[44];
  std::memcpy(header, "RIFF", 4);
  Put32(header + 4, 0);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, 1);
  Put16(header + 22, 2);
  Put32(header + 24, 44100);
  Put32(header + 28, 176400);
  Put16(header + 32, 4);
  Put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, 0);
  if (file_->Write(header, 1, 44) != 44) {
    WriteFailed();
  }
}

WavFileWriter::~WavFileWriter() { Close(); }

void WavFileWriter::WriteFailed() {
  if (!failed_) {
    Trace::Error("Could not write %s", fileName_.c_str());
  }
  failed_ = true;
}

bool WavFileWriter::EnsureCapacity(int frameCount) {
  if (frameCount <= conversionFrames_) {
    return true;
  }
  SYS_FREE(conversion_);
  conversion_ = static_cast<int16_t*>(SYS_MALLOC(static_cast<size_t>(frameCount) * 4));
  conversionFrames_ = conversion_ != nullptr ? frameCount : 0;
  if (conversion_ == nullptr) {
    Trace::Error("Out of memory writing %s", fileName_.c_str());
    failed_ = true;
    return false;
  }
  return true;
}

void WavFileWriter::Write(const int16_t* samples, int frameCount) {
  // A WAV file cannot describe more frames than its 32-bit lengths hold; past that the
  // writer keeps a valid file of the first kMaxFrames frames.
  if (framesWritten_ + frameCount > kMaxFrames) {
    if (!fullReported_) {
      Trace::Error("%s is full: a WAV file holds at most %lld frames", fileName_.c_str(),
                   static_cast<long long>(kMaxFrames));
      fullReported_ = true;
      failed_ = true;
    }
    frameCount = static_cast<int>(kMaxFrames - framesWritten_);
    if (frameCount <= 0) {
      return;
    }
  }
  // Samples are little-endian 16-bit on every machine we build for.
  if (file_->Write(samples, 4, frameCount) != frameCount) {
    WriteFailed();
  }
  framesWritten_ += frameCount;
}

void WavFileWriter::AddBuffer(const int32_t* buffer, int frameCount) {
  if (file_ == nullptr || frameCount <= 0 || !EnsureCapacity(frameCount)) {
    return;
  }
  const int count = frameCount * 2;
  for (int i = 0; i < count; i++) {
    conversion_[i] = Q15::Clamp16(buffer[i]);
  }
  Write(conversion_, frameCount);
}

void WavFileWriter::AddFrames(const int16_t* frames, int frameCount) {
  if (file_ == nullptr || frameCount <= 0) {
    return;
  }
  Write(frames, frameCount);
}

bool WavFileWriter::Close() {
  SYS_FREE(conversion_);
  conversion_ = nullptr;
  conversionFrames_ = 0;
  if (file_ == nullptr) {
    return false;
  }
  long position = file_->Tell();
  unsigned char field[4];
  bool completed = position >= 44;
  if (completed) {
    Put32(field, static_cast<uint32_t>(position - 8));
    file_->Seek(4, kSeekSet);
    completed = file_->Write(field, 1, 4) == 4;
    Put32(field, static_cast<uint32_t>(framesWritten_ * 4));
    file_->Seek(40, kSeekSet);
    completed = file_->Write(field, 1, 4) == 4 && completed;
    file_->Seek(0, kSeekEnd);
  }
  if (!completed) {
    WriteFailed();
  }
  if (!file_->Close()) {
    WriteFailed();
  }
  delete file_;
  file_ = nullptr;
  return !failed_;
}
