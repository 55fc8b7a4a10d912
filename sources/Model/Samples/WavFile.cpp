#include "Model/Samples/WavFile.h"

#include "Foundation/NumberText.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/FileSystem.h"
#include "System/System.h"
#include "System/Timer/Timer.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The sample-count limit of a 32-bit frame count.
constexpr int64_t kMaxFrames = INT32_MAX;

bool IsId(const unsigned char* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

uint16_t LE16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

bool HostIsBigEndian() {
  const uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 0;
}

} // namespace

int WavFile::ConfiguredChunkSize() {
  static const int chunkSize = [] {
    // Bytes per read; below 1 the data is read at once.
    return Config::GetInstance()->GetIntValue("SAMPLELOADCHUNKSIZE", -1, -1, 1 << 24);
  }();
  return chunkSize;
}

WavFile::WavFile(I_File* file) : file_(file) { ConfiguredChunkSize(); }

WavFile::~WavFile() {
  Close();
  SYS_FREE(samples_);
}

uint32_t WavFile::ReadLE32(const unsigned char* bytes) const {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

long WavFile::ReadBlock(long position, long size) {
  if (size > readBufferSize_) {
    SYS_FREE(readBuffer_);
    readBuffer_ = static_cast<unsigned char*>(SYS_MALLOC(static_cast<size_t>(size)));
    if (readBuffer_ == nullptr) {
      readBufferSize_ = 0;
      Trace::Error("Failed to allocate read buffer of size %ld", size);
      return 0;
    }
    readBufferSize_ = size;
  }
  if (file_ == nullptr || size <= 0) {
    return 0;
  }
  file_->Seek(position, 0);
  long got = 0;
  while (got < size) {
    int count = file_->Read(readBuffer_ + got, 1, static_cast<int>(size - got));
    if (count <= 0) {
      break;
    }
    got += count;
  }
  return got;
}

bool WavFile::Fail(const std::string& message, std::string* reason) {
  Trace::Error("%s", message.c_str());
  if (reason != nullptr) {
    *reason = message;
  }
  return false;
}

WavFile* WavFile::Open(const char* path, std::string* reason) {
  FileSystem* fs = FileSystem::GetInstance();
  std::string why;
  I_File* file = fs != nullptr ? fs->Open(path, "r", &why) : nullptr;
  if (file == nullptr) {
    if (reason != nullptr) {
      // A folder or a FIFO named like a sample is listed as what it is.
      *reason = why == kNotARegularFile ? kNotARegularFile : "Could not open file";
    }
    return nullptr;
  }
  WavFile* wav = new WavFile(file);
  wav->path_ = path;
  file->Seek(0, 2);
  const int64_t fileSize = file->Tell();
  const char* kCutShort = "WAV header cut short";

  // Reads size bytes at position or fails the open.
  auto read = [&](int64_t position, long size) {
    return position >= 0 && position + size <= fileSize && wav->ReadBlock(position, size) == size;
  };
  auto fail = [&](const std::string& message) {
    wav->Fail(message, reason);
    delete wav;
    return nullptr;
  };

  if (!read(0, 4)) {
    return fail(kCutShort);
  }
  if (!IsId(wav->readBuffer_, "RIFF")) {
    char text[64];
    std::snprintf(text, sizeof(text), "Bad RIFF format %x", wav->ReadLE32(wav->readBuffer_));
    return fail(text);
  }
  if (!read(8, 4)) {
    return fail(kCutShort);
  }
  if (!IsId(wav->readBuffer_, "WAVE")) {
    return fail("Bad WAV format");
  }
  if (!read(12, 4)) {
    return fail(kCutShort);
  }
  if (!IsId(wav->readBuffer_, "fmt ")) {
    return fail("Bad WAV/fmt format");
  }
  if (!read(16, 4)) {
    return fail(kCutShort);
  }
  const uint32_t fmtSize = wav->ReadLE32(wav->readBuffer_);
  if (fmtSize < 16) {
    return fail("Bad fmt size format");
  }
  if (!read(20, 16)) {
    return fail(kCutShort);
  }
  const unsigned char* fmt = wav->readBuffer_;
  if (LE16(fmt) != 1) {
    return fail("Unsupported compression");
  }
  const int channels = LE16(fmt + 2);
  const uint32_t rate = wav->ReadLE32(fmt + 4);
  const int bits = LE16(fmt + 14);
  if (bits != 8 && bits != 16) {
    return fail("Only 8/16 bit supported");
  }
  // The voices play mono and stereo frames only; a rate of 0 has no pitch.
  if (channels < 1 || channels > 2) {
    return fail("Unsupported channel count " + std::to_string(channels));
  }
  if (rate == 0 || rate > INT32_MAX) {
    return fail("Bad sample rate " + std::to_string(rate));
  }

  // Chunks after "fmt ": skip each body until "data". Sizes are taken as written; a pad
  // byte after an odd-sized body is skipped when it is there (a zero byte, which cannot
  // begin a chunk id), so files with and without padding both read.
  auto next = [&](int64_t position, uint32_t size) {
    int64_t after = position + static_cast<int64_t>(size);
    if ((size & 1) != 0 && after < fileSize && read(after, 1) && wav->readBuffer_[0] == 0) {
      after++;
    }
    return after;
  };
  if (20 + static_cast<int64_t>(fmtSize) > fileSize) {
    return fail("Chunk fmt  runs past the end of the file");
  }
  int64_t position = next(20, fmtSize);
  uint32_t dataSize = 0;
  for (;;) {
    if (position + 8 > fileSize) {
      return fail("No data chunk");
    }
    if (!read(position, 8)) {
      return fail(kCutShort);
    }
    const bool isData = IsId(wav->readBuffer_, "data");
    char id[5];
    std::memcpy(id, wav->readBuffer_, 4);
    id[4] = '\0';
    const uint32_t size = wav->ReadLE32(wav->readBuffer_ + 4);
    position += 8;
    if (isData) {
      dataSize = size;
      break;
    }
    if (position + static_cast<int64_t>(size) > fileSize) {
      for (char& c : id) {
        if (c != '\0' && (c < 0x20 || c > 0x7E)) {
          c = '?';
        }
      }
      return fail(std::string("Chunk ") + id + " runs past the end of the file");
    }
    position = next(position, size);
  }

  // Tools that write to a pipe cannot seek back to fill in the data size and leave a
  // placeholder (0xFFFFFFFF, 0x7FFFF000): take the frames the file holds.
  const int64_t available = fileSize - position;
  int64_t dataBytes = dataSize;
  if (dataBytes > available) {
    Trace::Log("WAV", "Warning: data chunk of %u bytes in %s runs past the end of the file; "
                      "loading the %lld bytes it holds",
               dataSize, path, static_cast<long long>(available));
    dataBytes = available;
  }
  const int64_t frames = dataBytes / channels / (bits / 8);
  if (frames > kMaxFrames || position > LONG_MAX) {
    return fail("WAV file too large");
  }
  wav->sampleRate_ = static_cast<int32_t>(rate);
  wav->channelCount_ = channels;
  wav->bytePerSample_ = bits / 8;
  wav->size_ = static_cast<int32_t>(frames);
  wav->dataPosition_ = static_cast<int32_t>(position);
  return wav;
}

bool WavFile::Load(int first, int count) {
  if (first < 0 || count < 0 || static_cast<int64_t>(first) + count > size_) {
    Trace::Error("Frames %d+%d are not in %s", first, count, path_.c_str());
    return false;
  }
  const int64_t bufferBytes = static_cast<int64_t>(channelCount_) * count * 2;
  if (bufferBytes > sampleBufferSize_ || samples_ == nullptr) {
    SYS_FREE(samples_);
    sampleBufferSize_ = 0;
    samples_ = static_cast<short*>(SYS_MALLOC(static_cast<size_t>(bufferBytes > 0 ? bufferBytes : 2)));
    if (samples_ == nullptr) {
      Trace::Error("Failed to allocate %lld samples", static_cast<long long>(bufferBytes));
      return false;
    }
    sampleBufferSize_ = static_cast<long>(bufferBytes);
  }
  const int64_t frameBytes = static_cast<int64_t>(bytePerSample_) * channelCount_;
  int64_t remaining = frameBytes * count;
  int64_t position = dataPosition_ + frameBytes * first;
  const int configured = ConfiguredChunkSize();
  const int64_t chunk = configured;

  unsigned char* destination = reinterpret_cast<unsigned char*>(samples_);
  if (configured < 1) {
    // Without a configured chunk size nothing happens between chunks, so the bytes go
    // straight into the sample buffer in one read: the same bytes, without a copy through
    // the read buffer and thousands of small reads.
    if (file_ == nullptr) {
      return false;
    }
    file_->Seek(static_cast<long>(position), 0);
    int64_t got = 0;
    while (got < remaining) {
      int64_t want = remaining - got;
      int block = static_cast<int>(want < (1 << 30) ? want : (1 << 30));
      int count = file_->Read(destination + got, 1, block);
      if (count <= 0) {
        break;
      }
      got += count;
    }
    if (got != remaining) {
      Trace::Error("Failed to read %s", path_.c_str());
      return false;
    }
    remaining = 0;
  }
  while (remaining > 0) {
    const long size = static_cast<long>(remaining < chunk ? remaining : chunk);
    const long got = ReadBlock(static_cast<long>(position), size);
    if (got != size) {
      Trace::Error("Failed to read %s", path_.c_str());
      return false;
    }
    std::memcpy(destination, readBuffer_, static_cast<size_t>(size));
    destination += size;
    position += size;
    remaining -= size;
    TimeService::GetInstance()->Sleep(1);
  }

  const int64_t values = static_cast<int64_t>(channelCount_) * count;
  if (bytePerSample_ == 1) {
    // Widened in place from the last byte backwards, so no byte is overwritten unread.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(samples_);
    for (int64_t i = values - 1; i >= 0; i--) {
      samples_[i] = static_cast<short>((static_cast<int>(bytes[i]) - 128) * 256);
    }
  } else if (HostIsBigEndian()) {
    for (int64_t i = 0; i < values; i++) {
      uint16_t v = static_cast<uint16_t>(samples_[i]);
      samples_[i] = static_cast<short>(static_cast<uint16_t>(v >> 8 | v << 8));
    }
  }
  return true;
}

void WavFile::Close() {
  if (file_ != nullptr) {
    file_->Close();
    delete file_;
    file_ = nullptr;
  }
  SYS_FREE(readBuffer_);
  readBuffer_ = nullptr;
  readBufferSize_ = 0;
}

int WavFile::GetLoopStart(int) { return -1; }
int WavFile::GetLoopEnd(int) { return -1; }
int WavFile::GetSize(int) { return size_; }
int WavFile::GetSampleRate(int) { return sampleRate_; }
int WavFile::GetChannelCount(int) { return channelCount_; }
void* WavFile::GetSampleBuffer(int) { return samples_; }
bool WavFile::IsMulti() { return false; }
int WavFile::GetRootNote(int) { return 60; }
