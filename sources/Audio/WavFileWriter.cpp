// WAV writing for file rendering; see the header for threads.
#include "Audio/WavFileWriter.h"

#include "Audio/FixedPoint.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/FileSystem.h"
#include "System/FileSystem/Path.h"
#include "System/System.h"

#include <algorithm>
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

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint32_t kUnknownLength = 0xFFFFFFFFu;

// Where the length fields sit: RIFF length at 4, then per format the fact chunk's frame count
// (float only) and the data length.
constexpr long kFloatFactOffset = 46;

long DataLengthOffset(WavFormat format) {
  return WavFileWriter::HeaderSize(format) - 4;
}

// The graph's 24-bit range: 16-bit full scale is 2^30, so the 24-bit samples keep eight more
// bits below the 16-bit ones and a 24-bit sample shifted right by 8 is the 16-bit sample.
constexpr int32_t kMin24 = -(1 << 30);
constexpr int32_t kMax24 = (1 << 30) - 1;

void Put24(unsigned char* out, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  out[0] = static_cast<unsigned char>(bits);
  out[1] = static_cast<unsigned char>(bits >> 8);
  out[2] = static_cast<unsigned char>(bits >> 16);
}

void PutFloat(unsigned char* out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  Put32(out, bits);
}

} // namespace

int WavFileWriter::BytesPerFrame(WavFormat format) {
  switch (format) {
  case WavFormat::kPcm24:
    return 6;
  case WavFormat::kFloat32:
    return 8;
  case WavFormat::kPcm16:
  default:
    return 4;
  }
}

int WavFileWriter::HeaderSize(WavFormat format) {
  // A float file's format chunk has the extension size field and a fact chunk follows it.
  return format == WavFormat::kFloat32 ? 58 : 44;
}

int64_t WavFileWriter::MaxFrames(WavFormat format) {
  return (0xFFFFFFFFll - (HeaderSize(format) - 8)) / BytesPerFrame(format);
}

WavFileWriter::WavFileWriter(const Path& path, WavFormat format) : format_(format) {
  fileName_ = path.GetPath();
  FileSystem* fs = FileSystem::GetInstance();
  // A new file of our own beside the target, never one or a link that was already there.
  if (fs != nullptr) {
    file_ = fs->CreateTemporary(fileName_.c_str(), temporaryName_);
  }
  if (file_ == nullptr) {
    failed_ = true;
    Trace::Error("Could not open %s for writing", fileName_.c_str());
    return;
  }
  WriteHeader(false);
}

WavFileWriter::WavFileWriter(I_File* file, const std::string& name, WavFormat format)
    : fileName_(name), file_(file), format_(format) {
  if (file_ == nullptr) {
    failed_ = true;
    Trace::Error("Could not open %s for writing", fileName_.c_str());
    return;
  }
  // A pipe cannot tell its position; a file that does not start here cannot be patched
  // either (the header would not be at offset 0).
  seekable_ = file_->Tell() == 0;
  WriteHeader(!seekable_);
}

WavFileWriter::~WavFileWriter() {
  if (file_ != nullptr) {
    Close();
  } else if (finished_) {
    // Finished and never committed: whoever rendered it did not keep it.
    Discard();
  }
  SYS_FREE(conversion_);
}

void WavFileWriter::WriteHeader(bool lengthsUnknown) {
  const uint32_t length = lengthsUnknown ? kUnknownLength : 0;
  const int bytesPerFrame = BytesPerFrame(format_);
  unsigned char header[58];
  const int size = HeaderSize(format_);
  std::memcpy(header, "RIFF", 4);
  Put32(header + 4, length);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  if (format_ == WavFormat::kFloat32) {
    Put32(header + 16, 18);
    Put16(header + 20, kFormatFloat);
  } else {
    Put32(header + 16, 16);
    Put16(header + 20, kFormatPcm);
  }
  Put16(header + 22, 2);
  Put32(header + 24, 44100);
  Put32(header + 28, static_cast<uint32_t>(44100 * bytesPerFrame));
  Put16(header + 32, static_cast<uint16_t>(bytesPerFrame));
  Put16(header + 34, static_cast<uint16_t>(bytesPerFrame * 4));
  if (format_ == WavFormat::kFloat32) {
    Put16(header + 36, 0);
    std::memcpy(header + 38, "fact", 4);
    Put32(header + 42, 4);
    Put32(header + 46, length);
  }
  std::memcpy(header + size - 8, "data", 4);
  Put32(header + size - 4, length);
  if (file_->Write(header, 1, size) != size) {
    WriteFailed();
  }
}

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
  conversion_ = static_cast<unsigned char*>(
      SYS_MALLOC(static_cast<size_t>(frameCount) * BytesPerFrame(format_)));
  conversionFrames_ = conversion_ != nullptr ? frameCount : 0;
  if (conversion_ == nullptr) {
    Trace::Error("Out of memory writing %s", fileName_.c_str());
    failed_ = true;
    return false;
  }
  return true;
}

int WavFileWriter::Admit(int frameCount) {
  if (file_ == nullptr || frameCount <= 0) {
    return 0;
  }
  const int64_t room = std::max<int64_t>(0, frameLimit_ - framesWritten_);
  int64_t admitted = std::min<int64_t>(frameCount, room);
  // A WAV file cannot describe more frames than its 32-bit lengths hold; past that the
  // writer keeps a valid file of the frames that fit.
  const int64_t maxFrames = MaxFrames(format_);
  if (framesWritten_ + admitted > maxFrames) {
    if (!fullReported_) {
      Trace::Error("%s is full: a WAV file holds at most %lld frames", fileName_.c_str(),
                   static_cast<long long>(maxFrames));
      fullReported_ = true;
      failed_ = true;
    }
    admitted = std::max<int64_t>(0, maxFrames - framesWritten_);
  }
  return static_cast<int>(admitted);
}

void WavFileWriter::Write(const void* samples, int frameCount) {
  // Samples are little-endian on every machine we build for.
  const int size = BytesPerFrame(format_);
  if (file_->Write(samples, size, frameCount) != frameCount) {
    WriteFailed();
  }
  framesWritten_ += frameCount;
}

void WavFileWriter::AddBuffer(const int32_t* buffer, int frameCount) {
  frameCount = Admit(frameCount);
  if (frameCount <= 0 || !EnsureCapacity(frameCount)) {
    return;
  }
  const int count = frameCount * 2;
  switch (format_) {
  case WavFormat::kPcm16: {
    int16_t* out = reinterpret_cast<int16_t*>(conversion_);
    for (int i = 0; i < count; i++) {
      out[i] = Q15::Clamp16(buffer[i]);
    }
    break;
  }
  case WavFormat::kPcm24:
    for (int i = 0; i < count; i++) {
      Put24(conversion_ + 3 * i, std::clamp(buffer[i], kMin24, kMax24) >> 7);
    }
    break;
  case WavFormat::kFloat32:
    for (int i = 0; i < count; i++) {
      // Scaling by a power of two is exact; only the conversion of the integer rounds.
      PutFloat(conversion_ + 4 * i, static_cast<float>(buffer[i]) * (1.0f / 1073741824.0f));
    }
    break;
  }
  Write(conversion_, frameCount);
}

void WavFileWriter::AddFrames(const int16_t* frames, int frameCount) {
  frameCount = Admit(frameCount);
  if (frameCount <= 0) {
    return;
  }
  if (format_ == WavFormat::kPcm16) {
    Write(frames, frameCount);
    return;
  }
  if (!EnsureCapacity(frameCount)) {
    return;
  }
  const int count = frameCount * 2;
  for (int i = 0; i < count; i++) {
    if (format_ == WavFormat::kPcm24) {
      Put24(conversion_ + 3 * i, static_cast<int32_t>(frames[i]) * 256);
    } else {
      PutFloat(conversion_ + 4 * i, static_cast<float>(frames[i]) * (1.0f / 32768.0f));
    }
  }
  Write(conversion_, frameCount);
}

bool WavFileWriter::Finish() {
  SYS_FREE(conversion_);
  conversion_ = nullptr;
  conversionFrames_ = 0;
  if (file_ == nullptr) {
    return false;
  }
  if (seekable_ && !failed_) {
    const uint32_t dataBytes = static_cast<uint32_t>(framesWritten_ * BytesPerFrame(format_));
    unsigned char field[4];
    Put32(field, static_cast<uint32_t>(HeaderSize(format_) - 8) + dataBytes);
    file_->Seek(4, kSeekSet);
    bool completed = file_->Write(field, 1, 4) == 4;
    if (format_ == WavFormat::kFloat32) {
      Put32(field, static_cast<uint32_t>(framesWritten_));
      file_->Seek(kFloatFactOffset, kSeekSet);
      completed = file_->Write(field, 1, 4) == 4 && completed;
    }
    Put32(field, dataBytes);
    file_->Seek(DataLengthOffset(format_), kSeekSet);
    completed = file_->Write(field, 1, 4) == 4 && completed;
    file_->Seek(0, kSeekEnd);
    if (!completed) {
      WriteFailed();
    }
  }
  if (!file_->Close()) {
    WriteFailed();
  }
  delete file_;
  file_ = nullptr;
  finished_ = !failed_;
  return finished_;
}

bool WavFileWriter::Commit() {
  if (!finished_) {
    Discard();
    return false;
  }
  if (temporaryName_.empty()) {
    return true;
  }
  FileSystem* fs = FileSystem::GetInstance();
  if (fs == nullptr || !fs->Rename(temporaryName_.c_str(), fileName_.c_str())) {
    Trace::Error("Could not replace %s", fileName_.c_str());
    failed_ = true;
    finished_ = false;
    Discard();
    return false;
  }
  temporaryName_.clear();
  return true;
}

void WavFileWriter::Discard() {
  if (file_ != nullptr) {
    file_->Close();
    delete file_;
    file_ = nullptr;
  }
  finished_ = false;
  if (!temporaryName_.empty()) {
    if (FileSystem* fs = FileSystem::GetInstance()) {
      fs->Delete(temporaryName_.c_str());
    }
    temporaryName_.clear();
  }
}

bool WavFileWriter::Close() {
  if (file_ == nullptr && !finished_) {
    Discard();
    return false;
  }
  if (file_ != nullptr && !Finish()) {
    Discard();
    return false;
  }
  return Commit();
}
