#include "Audio/WavFileWriter.h"
#include "System/FileSystem/Path.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace audiotest;

namespace {

uint32_t Read32(const std::string& data, size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Read16(const std::string& data, size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

TEST(WavFileWriter, HeaderAndLengthsOfACompletedFile) {
  ScopedFileSystem files;
  std::vector<int32_t> frames(2 * 300);
  for (size_t i = 0; i < frames.size(); i++) {
    frames[i] = static_cast<int32_t>(i) * 32768;
  }
  {
    WavFileWriter writer(Path("/out/a.wav"));
    ASSERT_TRUE(writer.IsOpen());
    const std::string& during = files.fs.files["/out/a.wav"];
    ASSERT_EQ(during.size(), 44u);
    EXPECT_EQ(Read32(during, 4), 0u);
    EXPECT_EQ(Read32(during, 40), 0u);
    writer.AddBuffer(frames.data(), 100);
    writer.AddBuffer(frames.data() + 200, 200);
    EXPECT_EQ(writer.GetFramesWritten(), 300);
    EXPECT_TRUE(writer.Close());
  }
  const std::string& file = files.fs.files["/out/a.wav"];
  const int n = 300;
  ASSERT_EQ(file.size(), 44u + 4 * n);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(Read32(file, 4), 36u + 4 * n);
  EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Read32(file, 16), 16u);
  EXPECT_EQ(Read16(file, 20), 1);
  EXPECT_EQ(Read16(file, 22), 2);
  EXPECT_EQ(Read32(file, 24), 44100u);
  EXPECT_EQ(Read32(file, 28), 176400u);
  EXPECT_EQ(Read16(file, 32), 4);
  EXPECT_EQ(Read16(file, 34), 16);
  EXPECT_EQ(file.substr(36, 4), "data");
  EXPECT_EQ(Read32(file, 40), 4u * n);
  EXPECT_EQ(static_cast<int16_t>(Read16(file, 44 + 2 * 199)), 199);
  EXPECT_EQ(static_cast<int16_t>(Read16(file, 44 + 2 * 200)), 200);
  EXPECT_EQ(static_cast<int16_t>(Read16(file, 44 + 2 * 599)), 599);
}

TEST(WavFileWriter, OutOfRangeValuesAreClamped) {
  ScopedFileSystem files;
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

TEST(WavFileWriter, FailuresAreLoggedAndReported) {
  ScopedFileSystem files;
  TraceCapture trace;
  files.fs.refuseOpen.push_back("/locked/x.wav");
  files.fs.failWrites.push_back("/full/x.wav");
  const int32_t frames[2] = {1, 2};

  WavFileWriter refused(Path("/locked/x.wav"));
  EXPECT_FALSE(refused.IsOpen());
  EXPECT_TRUE(refused.Failed());
  refused.AddBuffer(frames, 1);
  EXPECT_FALSE(refused.Close());
  EXPECT_TRUE(trace.Contains("[*ERROR*] Could not open /locked/x.wav for writing"));

  WavFileWriter full(Path("/full/x.wav"));
  EXPECT_TRUE(full.IsOpen());
  full.AddBuffer(frames, 1);
  EXPECT_TRUE(full.Failed());
  EXPECT_FALSE(full.Close());
  EXPECT_TRUE(trace.Contains("[*ERROR*] Could not write /full/x.wav"));
}

TEST(WavFileWriter, SixteenBitFramesAreWrittenAsGiven) {
  ScopedFileSystem files;
  const int16_t frames[4] = {1, -2, 32767, -32768};
  WavFileWriter writer(Path("/out/c.wav"));
  writer.AddFrames(frames, 2);
  EXPECT_TRUE(writer.Close());
  const std::string& file = files.fs.files["/out/c.wav"];
  ASSERT_EQ(file.size(), 52u);
  EXPECT_EQ(std::memcmp(file.data() + 44, frames, 8), 0);
}

} // namespace
