#include "Model/Samples/WavFile.h"

#include "Foundation/NumberText.h"
#include "Model/Samples/SampleConversion.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/FileSystem.h"
#include "System/System.h"
#include "System/Timer/Timer.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The sample-count limit of a 32-bit frame count.
constexpr int64_t kMaxFrames = INT32_MAX;

bool IsId(const unsigned char* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

uint16_t LE16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t LE32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

const char* const kCutShort = "WAV header cut short";
const char* const kReadFailed = "Failed to read the sample data";

// Format tags of the "fmt " chunk.
constexpr int kFormatPcm = 1;
constexpr int kFormatFloat = 3;
constexpr int kFormatExtensible = 0xFFFE;
// The extensible "fmt " chunk: 16 bytes, the extension size, valid bits, channel mask and
// the sub-format GUID.
constexpr uint32_t kExtensibleFmtSize = 40;
// The last fourteen bytes of every standard sub-format GUID, as they are in the file.
const unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// The bytes read per block for samples of 24 bits and more, when no chunk size is configured:
// large enough that the reads cost little beside the conversion, small enough to stay in
// the cache between the read and the conversion.
constexpr int64_t kWideBlockBytes = 96 * 1024;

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

bool WavFile::Reserve(long size) {
  if (size <= readBufferSize_) {
    return true;
  }
  SYS_FREE(readBuffer_);
  readBuffer_ = static_cast<unsigned char*>(SYS_MALLOC(static_cast<size_t>(size)));
  if (readBuffer_ == nullptr) {
    readBufferSize_ = 0;
    Trace::Error("Failed to allocate read buffer of size %ld", size);
    return false;
  }
  readBufferSize_ = size;
  return true;
}

long WavFile::ReadBlock(long position, long size) {
  if (!Reserve(size) || file_ == nullptr || size <= 0) {
    return 0;
  }
  file_->Seek(position, 0);
  return ReadNext(size);
}

long WavFile::ReadNext(long size) {
  if (!Reserve(size) || file_ == nullptr || size <= 0) {
    return 0;
  }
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
  if (reason != nullptr) {
    *reason = message;
  } else {
    Trace::Error("%s: %s", path_.c_str(), message.c_str());
  }
  return false;
}

bool WavFile::ReadFormat(int64_t position, uint32_t size, std::string* reason) {
  const long length = size >= kExtensibleFmtSize ? kExtensibleFmtSize : 16;
  if (ReadBlock(static_cast<long>(position), length) != length) {
    return Fail(kCutShort, reason);
  }
  const unsigned char* fmt = readBuffer_;
  int tag = LE16(fmt);
  const int channels = LE16(fmt + 2);
  const uint32_t rate = LE32(fmt + 4);
  const int bits = LE16(fmt + 14);
  if (tag == kFormatExtensible) {
    // The real format is the sub-format: a GUID whose first two bytes are the format tag
    // and whose other fourteen are the same for every standard format.
    if (size < kExtensibleFmtSize) {
      return Fail("Bad fmt size format", reason);
    }
    if (std::memcmp(fmt + 26, kSubFormatTail, sizeof(kSubFormatTail)) != 0) {
      return Fail("Unsupported compression (unknown extensible sub-format)", reason);
    }
    tag = LE16(fmt + 24);
  }
  char text[96];
  if (tag == kFormatPcm) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
      std::snprintf(text, sizeof(text), "Unsupported PCM sample size of %d bits", bits);
      return Fail(text, reason);
    }
    encoding_ = ENC_PCM;
  } else if (tag == kFormatFloat) {
    if (bits != 32 && bits != 64) {
      std::snprintf(text, sizeof(text), "Unsupported float sample size of %d bits", bits);
      return Fail(text, reason);
    }
    encoding_ = ENC_FLOAT;
  } else {
    std::snprintf(text, sizeof(text), "Unsupported compression (format 0x%04X)", tag);
    return Fail(text, reason);
  }
  // The voices play mono and stereo frames only; a rate of 0 has no pitch.
  if (channels < 1 || channels > 2) {
    return Fail("Unsupported channel count " + std::to_string(channels), reason);
  }
  if (rate == 0 || rate > INT32_MAX) {
    return Fail("Bad sample rate " + std::to_string(rate), reason);
  }
  sampleRate_ = static_cast<int32_t>(rate);
  channelCount_ = channels;
  bytePerSample_ = bits / 8;
  return true;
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
  std::unique_ptr<WavFile> wav(new WavFile(file));
  wav->path_ = path;
  file->Seek(0, 2);
  const int64_t fileSize = file->Tell();

  // Reads size bytes at position or fails the open.
  auto read = [&](int64_t position, long size) {
    return position >= 0 && position + size <= fileSize && wav->ReadBlock(position, size) == size;
  };
  auto fail = [&](const std::string& message) -> WavFile* {
    wav->Fail(message, reason);
    return nullptr;
  };

  if (!read(0, 4)) {
    return fail(kCutShort);
  }
  if (!IsId(wav->readBuffer_, "RIFF")) {
    char text[64];
    std::snprintf(text, sizeof(text), "Bad RIFF format %x", LE32(wav->readBuffer_));
    return fail(text);
  }
  if (!read(8, 4)) {
    return fail(kCutShort);
  }
  if (!IsId(wav->readBuffer_, "WAVE")) {
    return fail("Bad WAV format");
  }

  // The chunks after "WAVE", in any order: "fmt " and "data" are taken wherever they are
  // (the first of each), every other chunk is stepped over. Sizes are taken as written; a
  // pad byte after an odd-sized body is skipped when it is there (a zero byte, which cannot
  // begin a chunk id), so files with and without padding both read.
  auto next = [&](int64_t position, uint32_t size) {
    int64_t after = position + static_cast<int64_t>(size);
    if ((size & 1) != 0 && after < fileSize && read(after, 1) && wav->readBuffer_[0] == 0) {
      after++;
    }
    return after;
  };
  int64_t position = 12;
  bool haveFormat = false;
  bool haveData = false;
  uint32_t dataSize = 0;
  int64_t dataPosition = 0;
  while (!haveFormat || !haveData) {
    if (position + 8 > fileSize) {
      return fail(haveFormat ? "No data chunk" : "No fmt chunk");
    }
    if (!read(position, 8)) {
      return fail(kCutShort);
    }
    char id[5];
    std::memcpy(id, wav->readBuffer_, 4);
    id[4] = '\0';
    const uint32_t size = LE32(wav->readBuffer_ + 4);
    const int64_t body = position + 8;
    const bool fits = body + static_cast<int64_t>(size) <= fileSize;
    if (!haveData && IsId(reinterpret_cast<unsigned char*>(id), "data")) {
      haveData = true;
      dataSize = size;
      dataPosition = body;
      // Without a format so far, the format must come after the data.
      if (!haveFormat && !fits) {
        return fail("No fmt chunk");
      }
    } else if (!haveFormat && IsId(reinterpret_cast<unsigned char*>(id), "fmt ")) {
      if (size < 16) {
        return fail("Bad fmt size format");
      }
      if (!fits) {
        return fail("Chunk fmt  runs past the end of the file");
      }
      if (!wav->ReadFormat(body, size, reason)) {
        return nullptr;
      }
      haveFormat = true;
    } else if (!fits) {
      for (int i = 0; i < 4; i++) {
        if (id[i] < 0x20 || id[i] > 0x7E) {
          id[i] = '?';
        }
      }
      return fail(std::string("Chunk ") + id + " runs past the end of the file");
    }
    if (haveFormat && haveData) {
      break;
    }
    position = next(body, size);
  }

  // Tools that write to a pipe cannot seek back to fill in the data size and leave a
  // placeholder (0xFFFFFFFF, 0x7FFFF000): take the frames the file holds.
  const int64_t available = fileSize - dataPosition;
  int64_t dataBytes = dataSize;
  if (dataBytes > available) {
    Trace::Log("WAV", "Warning: data chunk of %u bytes in %s runs past the end of the file; "
                      "loading the %lld bytes it holds",
               dataSize, path, static_cast<long long>(available));
    dataBytes = available;
  }
  const int64_t frames = dataBytes / wav->channelCount_ / wav->bytePerSample_;
  if (frames > kMaxFrames || dataPosition > INT32_MAX) {
    return fail("WAV file too large");
  }
  wav->size_ = static_cast<int32_t>(frames);
  wav->dataPosition_ = static_cast<int32_t>(dataPosition);
  return wav.release();
}

bool WavFile::Load(int first, int count, std::string* reason) {
  if (first < 0 || count < 0 || static_cast<int64_t>(first) + count > size_) {
    return Fail("Frames " + std::to_string(first) + "+" + std::to_string(count) +
                    " are not in the file",
                reason);
  }
  const int64_t bufferBytes = static_cast<int64_t>(channelCount_) * count * 2;
  if (bufferBytes > sampleBufferSize_ || samples_ == nullptr) {
    SYS_FREE(samples_);
    sampleBufferSize_ = 0;
    samples_ = static_cast<short*>(SYS_MALLOC(static_cast<size_t>(bufferBytes > 0 ? bufferBytes : 2)));
    if (samples_ == nullptr) {
      return Fail("Failed to allocate " + std::to_string(bufferBytes) + " samples", reason);
    }
    sampleBufferSize_ = static_cast<long>(bufferBytes);
  }
  const int64_t frameBytes = static_cast<int64_t>(bytePerSample_) * channelCount_;
  int64_t remaining = frameBytes * count;
  int64_t position = dataPosition_ + frameBytes * first;
  const int64_t values = static_cast<int64_t>(channelCount_) * count;
  if (bytePerSample_ > 2) {
    return LoadWide(position, values, reason);
  }
  const int configured = ConfiguredChunkSize();
  const int64_t chunk = configured;

  unsigned char* destination = reinterpret_cast<unsigned char*>(samples_);
  if (configured < 1) {
    // Without a configured chunk size nothing happens between chunks, so the bytes go
    // straight into the sample buffer in one read: the same bytes, without a copy through
    // the read buffer and thousands of small reads.
    if (file_ == nullptr) {
      return Fail(kReadFailed, reason);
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
      return Fail(kReadFailed, reason);
    }
    remaining = 0;
  }
  while (remaining > 0) {
    const long size = static_cast<long>(remaining < chunk ? remaining : chunk);
    const long got = ReadBlock(static_cast<long>(position), size);
    if (got != size) {
      return Fail(kReadFailed, reason);
    }
    std::memcpy(destination, readBuffer_, static_cast<size_t>(size));
    destination += size;
    position += size;
    remaining -= size;
    TimeService::GetInstance()->Sleep(1);
  }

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

bool WavFile::LoadWide(int64_t position, int64_t values, std::string* reason) {
  // The wider samples cannot be converted in place: they are read in blocks through the read
  // buffer and each block is converted into the sample buffer. A block holds whole samples:
  // the configured chunk size rounded down to them, or kWideBlockBytes.
  const int configured = ConfiguredChunkSize();
  const int64_t sampleBytes = bytePerSample_;
  int64_t block = configured >= 1 ? configured : kWideBlockBytes;
  block = block < sampleBytes ? sampleBytes : block / sampleBytes * sampleBytes;
  void (*convert)(const unsigned char*, int16_t*, size_t) =
      encoding_ == ENC_FLOAT
          ? (sampleBytes == 4 ? SampleConversion::Float32 : SampleConversion::Float64)
          : (sampleBytes == 3 ? SampleConversion::Pcm24 : SampleConversion::Pcm32);
  if (file_ == nullptr) {
    return Fail(kReadFailed, reason);
  }
  file_->Seek(static_cast<long>(position), 0);
  int16_t* out = reinterpret_cast<int16_t*>(samples_);
  int64_t remaining = values;
  while (remaining > 0) {
    const int64_t take = remaining < block / sampleBytes ? remaining : block / sampleBytes;
    const long bytes = static_cast<long>(take * sampleBytes);
    if (ReadNext(bytes) != bytes) {
      return Fail(kReadFailed, reason);
    }
    convert(readBuffer_, out, static_cast<size_t>(take));
    out += take;
    remaining -= take;
    if (configured >= 1) {
      TimeService::GetInstance()->Sleep(1);
    }
  }
  return true;
}

bool WavFile::ReserveStreamBlock(int frames) {
  if (frames < 1) {
    return false;
  }
  const int64_t bytes = static_cast<int64_t>(frames) * channelCount_ * bytePerSample_;
  return bytes <= INT32_MAX && Reserve(static_cast<long>(bytes));
}

int WavFile::StreamFrames(int first, int count, int16_t* out) {
  const int64_t frameBytes = static_cast<int64_t>(bytePerSample_) * channelCount_;
  if (file_ == nullptr || first < 0 || count <= 0 || frameBytes <= 0 ||
      frameBytes * count > readBufferSize_) {
    return 0;
  }
  if (static_cast<int64_t>(first) + count > size_) {
    count = first < size_ ? size_ - first : 0;
    if (count == 0) {
      return 0;
    }
  }
  file_->Seek(static_cast<long>(dataPosition_ + frameBytes * first), 0);
  const long bytes = ReadNext(static_cast<long>(frameBytes * count));
  const int frames = static_cast<int>(bytes / frameBytes);
  const size_t values = static_cast<size_t>(frames) * static_cast<size_t>(channelCount_);
  const unsigned char* data = readBuffer_;
  switch (bytePerSample_) {
  case 1:
    for (size_t i = 0; i < values; i++) {
      out[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);
    }
    break;
  case 2:
    for (size_t i = 0; i < values; i++) {
      out[i] = static_cast<int16_t>(LE16(data + 2 * i));
    }
    break;
  case 3:
    SampleConversion::Pcm24(data, out, values);
    break;
  case 4:
    (encoding_ == ENC_FLOAT ? SampleConversion::Float32 : SampleConversion::Pcm32)(data, out,
                                                                                   values);
    break;
  default:
    SampleConversion::Float64(data, out, values);
    break;
  }
  return frames;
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
