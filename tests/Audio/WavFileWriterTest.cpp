/*
 * Runs the WAV writer against a fake file system and compares the bytes it leaves with the WAV
 * layout. Samples go in as graph values (a 16-bit sample times 32768) through AddBuffer or as
 * plain 16-bit frames through AddFrames, and gather in a temporary file beside the target. Close,
 * or Finish and then Commit, puts that file in the target's place; a failure, a Discard or
 * destruction without Commit leaves the target alone. Tests that write to a path create the
 * ScopedFileSystem before the writer, so that it is destroyed after it.
 */
#include "Audio/FixedPoint.h"
#include "Audio/WavFileWriter.h"
#include "System/FileSystem/Path.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace audiotest;

namespace {

// Puts the bytes together least significant first, whatever the host's byte order. The four bytes
// must exist, so the tests assert the file size before they read.
uint32_t Read32(const std::string& data, size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
  // The top byte is widened first, because shifting a byte of 0x80 or more by 24 would overflow an
  // int. The 0xFFFFFFFF lengths of the pipe test need this.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// The result is unsigned; callers cast it to int16_t when they read a sample, so 0xFFFF becomes
// -1.
uint16_t Read16(const std::string& data, size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
int32_t Read24(const std::string& data, size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
  const uint32_t bits = p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16;
  // Moves bit 23 up to the sign bit and back, which extends the sign: 0x800000 becomes 0x80000000
  // and then -8388608.
  return static_cast<int32_t>(bits << 8) >> 8;
}
float ReadFloat(const std::string& data, size_t offset) {
  const uint32_t bits = Read32(data, offset);
  float value;
  // Copies the bit pattern instead of converting the number: 0x3F000000 reads as 0.5.
  std::memcpy(&value, &bits, 4);
  return value;
}

// A file that cannot tell its position, as standard output on a pipe.
class PipeFile : public I_File {
public:
  explicit PipeFile(std::string& data) : data_(data) {}
  int Read(void*, int, int) override { return 0; }
  int Write(const void* buffer, int size, int count) override {
    data_.append(static_cast<const char*>(buffer), static_cast<size_t>(size) * count);
    return count;
  }
  void Printf(const char*, ...) override {}
  // Counted but not carried out, so a test can tell that the writer never tried.
  void Seek(long, int) override { seeks++; }
  long Tell() override { return -1; }
  bool Close() override { return true; }
  int seeks = 0;

private:
  std::string& data_;
};

TEST(WavFileWriter, HeaderAndLengthsOfACompletedFile) {
  ScopedFileSystem files;
  std::vector<int32_t> frames(2 * 300);
  for (size_t i = 0; i < frames.size(); i++) {
    // Each 16-bit sample equals its own index, so a lost, repeated or moved sample shows up as a
    // wrong number.
    frames[i] = static_cast<int32_t>(i) * 32768;
  }
  {
    WavFileWriter writer(Path("/out/a.wav"));
    ASSERT_TRUE(writer.IsOpen());
    // Written under a name of its own until it is complete.
    EXPECT_EQ(writer.GetTemporaryName(), "/out/a.wav.tmp");
    // Uses count because operator[] would add the missing entry.
    EXPECT_EQ(files.fs.files.count("/out/a.wav"), 0u);
    const std::string& during = files.fs.files["/out/a.wav.tmp"];
    ASSERT_EQ(during.size(), 44u);
    // The header is there from the start with both lengths at 0; they are filled in when the file
    // is completed.
    EXPECT_EQ(Read32(during, 4), 0u);
    EXPECT_EQ(Read32(during, 40), 0u);
    writer.AddBuffer(frames.data(), 100);
    // Value 200 is the left sample of frame 100, where the first call stopped.
    writer.AddBuffer(frames.data() + 200, 200);
    EXPECT_EQ(writer.GetFramesWritten(), 300);
    EXPECT_TRUE(writer.Close());
  }
  EXPECT_EQ(files.fs.files.count("/out/a.wav.tmp"), 0u);
  const std::string& file = files.fs.files["/out/a.wav"];
  const int n = 300;
  ASSERT_EQ(file.size(), 44u + 4 * n);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  // The RIFF length leaves out its own first eight bytes: 1244 - 8 = 1236 for 300 frames of 4
  // bytes.
  EXPECT_EQ(Read32(file, 4), 36u + 4 * n);
  EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Read32(file, 16), 16u);
  EXPECT_EQ(Read16(file, 20), 1);
  EXPECT_EQ(Read16(file, 22), 2);
  EXPECT_EQ(Read32(file, 24), 44100u);
  // Bytes per second: 44100 frames of 4 bytes.
  EXPECT_EQ(Read32(file, 28), 176400u);
  EXPECT_EQ(Read16(file, 32), 4);
  EXPECT_EQ(Read16(file, 34), 16);
  EXPECT_EQ(file.substr(36, 4), "data");
  EXPECT_EQ(Read32(file, 40), 4u * n);
  // Samples 199 and 200 lie on either side of the seam between the two AddBuffer calls, and 599 is
  // the last one.
  EXPECT_EQ(static_cast<int16_t>(Read16(file, 44 + 2 * 199)), 199);
  EXPECT_EQ(static_cast<int16_t>(Read16(file, 44 + 2 * 200)), 200);
  EXPECT_EQ(static_cast<int16_t>(Read16(file, 44 + 2 * 599)), 599);
}

TEST(WavFileWriter, OutOfRangeValuesAreClamped) {
  ScopedFileSystem files;
  // As 16-bit samples these are 40000, -40000, 32767 with a small fraction, and a value just below
  // zero. The fraction is dropped downwards, so the last gives -1 and not 0.
  const int32_t frames[4] = {40000 * 32768, -40000 * 32768, 32767 * 32768 + 1, -1};
  WavFileWriter writer(Path("/out/b.wav"));
  writer.AddBuffer(frames, 2);
  writer.Close();
  const std::string& file = files.fs.files["/out/b.wav"];
  ASSERT_EQ(file.size(), 52u);
  int16_t samples[4];
  std::memcpy(samples, file.data() + 44, 8);
  EXPECT_EQ(std::vector<int16_t>(samples, samples + 4),
            (std::vector<int16_t>{32767, -32768, 32767, -1}));
}

// The same graph values in each format: the header describes the format, 24-bit samples keep
// the 16-bit ones in their top bits, floats are the values over 2^30 without a clamp.
TEST(WavFileWriter, EachFormatDescribesItselfAndKeepsTheSixteenBitValues) {
  // Four stereo frames: plain values, one with a fraction below 16 bits, both int32 limits, the
  // largest value that needs no clamp, and half scale (16384 in 16 bits, 0.5 as a float).
  const int32_t values[8] = {0,       -1,           12345 * 32768 + 16383, -7 * 32768,
                             INT32_MAX, INT32_MIN, 32767 * 32768 + 32767,  1 << 29};
  struct Case {
    WavFormat format;
    uint16_t tag;
    uint16_t bits;
    uint32_t formatSize;
    // Bytes before the first sample. The float header is 14 longer: 2 for the extension size and
    // 12 for the fact chunk.
    size_t header;
  } cases[] = {
      {WavFormat::kPcm16, 1, 16, 16, 44},
      {WavFormat::kPcm24, 1, 24, 16, 44},
      {WavFormat::kFloat32, 3, 32, 18, 58},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    // A new file system for each format, as all of them write to the same path.
    ScopedFileSystem files;
    WavFileWriter writer(Path("/out/f.wav"), c.format);
    writer.AddBuffer(values, 4);
    ASSERT_TRUE(writer.Close());
    const std::string& file = files.fs.files["/out/f.wav"];
    // Bytes per stereo frame: 24 bits give 24 / 8 * 2 = 6, so the four frames take 24 bytes.
    const uint32_t align = c.bits / 8 * 2;
    ASSERT_EQ(file.size(), c.header + 4 * align);
    EXPECT_EQ(Read32(file, 4), file.size() - 8);
    EXPECT_EQ(Read32(file, 16), c.formatSize);
    EXPECT_EQ(Read16(file, 20), c.tag);
    EXPECT_EQ(Read16(file, 22), 2);
    EXPECT_EQ(Read32(file, 24), 44100u);
    EXPECT_EQ(Read32(file, 28), 44100u * align);
    EXPECT_EQ(Read16(file, 32), align);
    EXPECT_EQ(Read16(file, 34), c.bits);
    if (c.format == WavFormat::kFloat32) {
      EXPECT_EQ(Read16(file, 36), 0);
      EXPECT_EQ(file.substr(38, 4), "fact");
      EXPECT_EQ(Read32(file, 42), 4u);
      // The number of frames. It equals the chunk's length at 42 only because four frames are
      // written.
      EXPECT_EQ(Read32(file, 46), 4u);
    }
    // In every format the data chunk's name and length are the last eight bytes of the header.
    EXPECT_EQ(file.substr(c.header - 8, 4), "data");
    EXPECT_EQ(Read32(file, c.header - 4), 4 * align);
    for (int i = 0; i < 8; i++) {
      const size_t at = c.header + i * (c.bits / 8);
      const int16_t sixteen = Q15::Clamp16(values[i]);
      if (c.format == WavFormat::kPcm16) {
        EXPECT_EQ(static_cast<int16_t>(Read16(file, at)), sixteen) << i;
      } else if (c.format == WavFormat::kPcm24) {
        // Dropping the low 8 bits must give the 16-bit sample, also where both are clamped.
        EXPECT_EQ(Read24(file, at) >> 8, sixteen) << i;
      } else {
        // Dividing by a power of two does not round here, so an exact comparison is enough.
        // INT32_MAX comes out as 2.0, which shows that nothing is clamped.
        EXPECT_EQ(ReadFloat(file, at), static_cast<float>(values[i]) / 1073741824.0f) << i;
      }
    }
  }
  // The 24-bit extremes and the full scale of a float.
  ScopedFileSystem files;
  WavFileWriter wide(Path("/out/24.wav"), WavFormat::kPcm24);
  wide.AddBuffer(values, 4);
  ASSERT_TRUE(wide.Close());
  const std::string& file = files.fs.files["/out/24.wav"];
  // Of the 15 fraction bits, 24-bit samples keep the upper 8: 12345 * 256 + 127 = 3160447.
  EXPECT_EQ(Read24(file, 44 + 3 * 2), (12345 * 32768 + 16383) >> 7);
  EXPECT_EQ(Read24(file, 44 + 3 * 4), 8388607);
  EXPECT_EQ(Read24(file, 44 + 3 * 5), -8388608);
  // This value reaches the maximum by its shift alone, (2^30 - 1) >> 7 = 8388607, whereas
  // INT32_MAX two samples earlier needs the clamp.
  EXPECT_EQ(Read24(file, 44 + 3 * 6), 8388607);
  const int16_t full[2] = {-32768, 16384};
  WavFileWriter floats(Path("/out/f.wav"), WavFormat::kFloat32);
  // 16-bit input is scaled by 1/32768 for a float file: -32768 gives -1.0 and 16384 gives 0.5.
  floats.AddFrames(full, 1);
  ASSERT_TRUE(floats.Close());
  EXPECT_EQ(ReadFloat(files.fs.files["/out/f.wav"], 58), -1.0f);
  EXPECT_EQ(ReadFloat(files.fs.files["/out/f.wav"], 62), 0.5f);
}

TEST(WavFileWriter, FailuresAreLoggedAndLeaveTheTargetAsItWas) {
  ScopedFileSystem files;
  TraceCapture trace;
  // The failures are set on the temporary names, since those are what the writer opens; the log
  // lines name the target.
  files.fs.refuseOpen.push_back("/locked/x.wav.tmp");
  files.fs.failWrites.push_back("/full/x.wav.tmp");
  files.fs.files["/full/x.wav"] = "an earlier render";
  const int32_t frames[2] = {1, 2};

  WavFileWriter refused(Path("/locked/x.wav"));
  EXPECT_FALSE(refused.IsOpen());
  EXPECT_TRUE(refused.Failed());
  // Adding to a writer that never opened must be harmless, and Close still has to report the
  // failure.
  refused.AddBuffer(frames, 1);
  EXPECT_FALSE(refused.Close());
  EXPECT_TRUE(trace.Contains("[*ERROR*] Could not open /locked/x.wav for writing"));

  WavFileWriter full(Path("/full/x.wav"));
  EXPECT_TRUE(full.IsOpen());
  full.AddBuffer(frames, 1);
  // The failed write is known before Close, so a caller can stop a long render early.
  EXPECT_TRUE(full.Failed());
  EXPECT_FALSE(full.Close());
  EXPECT_TRUE(trace.Contains("[*ERROR*] Could not write /full/x.wav"));
  EXPECT_EQ(files.fs.files["/full/x.wav"], "an earlier render");
  // A failed file leaves no temporary file behind.
  EXPECT_EQ(files.fs.files.count("/full/x.wav.tmp"), 0u);
}

// Several files are finished before any replaces its target; a failure in one keeps every
// target as it was.
TEST(WavFileWriter, FinishedFilesAreKeptOnlyWhenCommitted) {
  ScopedFileSystem files;
  files.fs.files["/out/0.wav"] = "old 0";
  files.fs.files["/out/1.wav"] = "old 1";
  const int16_t frames[2] = {5, 6};
  // Held by pointer so that the second writer can be destroyed in the middle of the test.
  auto first = std::make_unique<WavFileWriter>(Path("/out/0.wav"));
  auto second = std::make_unique<WavFileWriter>(Path("/out/1.wav"));
  first->AddFrames(frames, 1);
  second->AddFrames(frames, 1);
  EXPECT_TRUE(first->Finish());
  EXPECT_TRUE(second->Finish());
  // Finish completes the temporary file only; the target changes with Commit.
  EXPECT_EQ(files.fs.files["/out/0.wav"], "old 0");
  first->Discard();
  second.reset(); // finished but never committed: discarded too
  EXPECT_EQ(files.fs.files["/out/0.wav"], "old 0");
  EXPECT_EQ(files.fs.files["/out/1.wav"], "old 1");
  EXPECT_EQ(files.fs.files.count("/out/0.wav.tmp"), 0u);
  EXPECT_EQ(files.fs.files.count("/out/1.wav.tmp"), 0u);

  WavFileWriter kept(Path("/out/0.wav"));
  kept.AddFrames(frames, 1);
  EXPECT_TRUE(kept.Finish());
  EXPECT_TRUE(kept.Commit());
  // The old text is replaced by 44 header bytes and one frame of 4.
  EXPECT_EQ(files.fs.files["/out/0.wav"].size(), 48u);
}

TEST(WavFileWriter, AFrameLimitCutsInsideACall) {
  ScopedFileSystem files;
  const int16_t frames[10] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  WavFileWriter writer(Path("/out/l.wav"));
  writer.SetFrameLimit(3);
  writer.AddFrames(frames, 2);
  // Two of the three allowed frames are used, so only the first of these three is written. The
  // call after it adds nothing, and reaching the limit is not a failure.
  writer.AddFrames(frames + 4, 3);
  writer.AddFrames(frames, 1);
  EXPECT_EQ(writer.GetFramesWritten(), 3);
  EXPECT_FALSE(writer.Failed());
  ASSERT_TRUE(writer.Close());
  const std::string& file = files.fs.files["/out/l.wav"];
  ASSERT_EQ(file.size(), 44u + 12);
  EXPECT_EQ(Read32(file, 40), 12u);
  // Byte 8 of the data is the left sample of the third frame, the one that just fitted.
  EXPECT_EQ(static_cast<int16_t>(Read16(file, 44 + 8)), 3);
}

TEST(WavFileWriter, APipeGetsLengthsThatSayUnknownAndNoSeek) {
  for (WavFormat format : {WavFormat::kPcm16, WavFormat::kFloat32}) {
    std::string data;
    auto* pipe = new PipeFile(data);
    WavFileWriter writer(pipe, "standard output", format);
    const int16_t frames[4] = {1, 2, 3, 4};
    writer.AddFrames(frames, 2);
    // The pipe is handed to the writer, so its counter is read before Close; the bytes are read
    // later from data, which belongs to the test.
    EXPECT_EQ(pipe->seeks, 0);
    ASSERT_TRUE(writer.Close());
    const size_t header = WavFileWriter::HeaderSize(format);
    ASSERT_EQ(data.size(), header + 2 * WavFileWriter::BytesPerFrame(format));
    // The lengths cannot be filled in afterwards, so the header carries the largest value from the
    // start, where a normal file begins with 0.
    EXPECT_EQ(Read32(data, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Read32(data, header - 4), 0xFFFFFFFFu);
  }
}

TEST(WavFileWriter, SixteenBitFramesAreWrittenAsGiven) {
  ScopedFileSystem files;
  const int16_t frames[4] = {1, -2, 32767, -32768};
  WavFileWriter writer(Path("/out/c.wav"));
  writer.AddFrames(frames, 2);
  EXPECT_TRUE(writer.Close());
  const std::string& file = files.fs.files["/out/c.wav"];
  ASSERT_EQ(file.size(), 52u);
  // Compares against the array in memory, which matches the file's byte order only on a
  // little-endian host.
  EXPECT_EQ(std::memcmp(file.data() + 44, frames, 8), 0);
}

} // namespace
