#include "Model/Samples/WavFile.h"
#include "ModelTestSupport.h"
#include "System/Config.h"

#include <memory>

using namespace ModelTest;

namespace {

class WavFileTest : public ::testing::Test {
protected:
  void SetUp() override { InstallServices(); }

  // Writes bytes to a file and opens it; reason holds why it failed.
  std::unique_ptr<WavFile> Open(const std::vector<unsigned char>& bytes) {
    std::string path = dir.Sub("test.wav");
    WriteFile(path, bytes);
    reason.clear();
    return std::unique_ptr<WavFile>(WavFile::Open(path.c_str(), &reason));
  }

  const short* Samples(WavFile& wav) { return static_cast<const short*>(wav.GetSampleBuffer(-1)); }

  TempDir dir;
  std::string reason;
};

} // namespace

TEST_F(WavFileTest, EightBitMonoIsWidenedToSigned16Bits) {
  WavSpec spec;
  spec.bits = 8;
  spec.rate = 22050;
  spec.data = {0x00, 0x80, 0xFF};
  auto wav = Open(BuildWav(spec));
  ASSERT_TRUE(wav) << reason;
  EXPECT_EQ(wav->GetSize(-1), 3);
  EXPECT_EQ(wav->GetSampleRate(-1), 22050);
  EXPECT_EQ(wav->GetChannelCount(-1), 1);
  ASSERT_TRUE(wav->Load(0, 3));
  wav->Close();
  EXPECT_EQ(Samples(*wav)[0], -128 * 256);
  EXPECT_EQ(Samples(*wav)[1], 0);
  EXPECT_EQ(Samples(*wav)[2], 127 * 256);
}

TEST_F(WavFileTest, EightBitStereoConvertsEveryValueOfEveryChannel) {
  WavSpec spec;
  spec.bits = 8;
  spec.channels = 2;
  spec.data = {0x81, 0x7F, 0x90, 0x70, 0xFF, 0x00};
  auto wav = Open(BuildWav(spec));
  ASSERT_TRUE(wav) << reason;
  EXPECT_EQ(wav->GetSize(-1), 3);
  ASSERT_TRUE(wav->Load(0, 3));
  const short expected[] = {256, -256, 16 * 256, -16 * 256, 127 * 256, -128 * 256};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(Samples(*wav)[i], expected[i]) << i;
  }
}

TEST_F(WavFileTest, SixteenBitStereoLoadsFramesFromAnyFirstFrame) {
  WavSpec spec;
  spec.channels = 2;
  for (int v : {1, -1, 2, -2, 3, -3, 0x7FFF, -0x8000}) {
    Put16(spec.data, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  auto wav = Open(BuildWav(spec));
  ASSERT_TRUE(wav) << reason;
  EXPECT_EQ(wav->GetSize(-1), 4);
  EXPECT_EQ(wav->GetRootNote(-1), 60);
  EXPECT_EQ(wav->GetLoopStart(-1), -1);
  EXPECT_EQ(wav->GetLoopEnd(-1), -1);
  EXPECT_FALSE(wav->IsMulti());
  ASSERT_TRUE(wav->Load(2, 2));
  EXPECT_EQ(Samples(*wav)[0], 3);
  EXPECT_EQ(Samples(*wav)[1], -3);
  EXPECT_EQ(Samples(*wav)[2], 0x7FFF);
  EXPECT_EQ(Samples(*wav)[3], -0x8000);
  EXPECT_FALSE(wav->Load(3, 2));
  EXPECT_FALSE(wav->Load(-1, 1));
}

TEST_F(WavFileTest, ExtendedFmtChunksAndChunksBeforeDataAreSkipped) {
  WavSpec spec;
  spec.fmtExtension = {0, 0};
  spec.chunks.push_back({"LIST", std::vector<unsigned char>(26, 'x')});
  // An odd-sized chunk with its pad byte, as RIFF writers pad.
  std::vector<unsigned char> odd(5, 'y');
  spec.chunks.push_back({"junk", odd});
  std::vector<unsigned char> bytes;
  Put16(spec.data, 1000);
  Put16(spec.data, 2000);
  bytes = BuildWav(spec);
  // Insert the pad byte after the odd body.
  size_t junkBody = bytes.size() - 8 - 4 - 5;
  bytes.insert(bytes.begin() + static_cast<long>(junkBody + 5), 0);
  auto wav = Open(bytes);
  ASSERT_TRUE(wav) << reason;
  ASSERT_EQ(wav->GetSize(-1), 2);
  ASSERT_TRUE(wav->Load(0, 2));
  EXPECT_EQ(Samples(*wav)[0], 1000);
  EXPECT_EQ(Samples(*wav)[1], 2000);
}

TEST_F(WavFileTest, AnOddChunkWithoutPadByteStillReads) {
  WavSpec spec;
  spec.chunks.push_back({"note", std::vector<unsigned char>(3, 'z')});
  Put16(spec.data, 77);
  auto wav = Open(BuildWav(spec));
  ASSERT_TRUE(wav) << reason;
  ASSERT_TRUE(wav->Load(0, 1));
  EXPECT_EQ(Samples(*wav)[0], 77);
}

TEST_F(WavFileTest, ADataSizePastTheEndLoadsTheWholeFramesTheFileHolds) {
  for (int64_t field : {int64_t{0xFFFFFFFF}, int64_t{0x7FFFF000}, int64_t{100}}) {
    WavSpec spec;
    spec.channels = 2;
    // Five stereo frames and half a frame more.
    for (int i = 0; i < 11; i++) {
      Put16(spec.data, static_cast<uint16_t>(i + 1));
    }
    spec.dataSizeField = field;
    LogCapture log;
    auto wav = Open(BuildWav(spec));
    ASSERT_TRUE(wav) << field << ": " << reason;
    EXPECT_EQ(wav->GetSize(-1), 5) << field;
    ASSERT_TRUE(wav->Load(0, 5));
    EXPECT_EQ(Samples(*wav)[9], 10);
    EXPECT_TRUE(log.Contains("runs past the end of the file")) << field;
  }
}

TEST_F(WavFileTest, BadFilesFailWithTheirReason) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  auto spec = [] {
    WavSpec s;
    Put16(s.data, 1);
    return s;
  };
  {
    WavSpec s = spec();
    s.bits = 24;
    cases.push_back({"24 bits", BuildWav(s), "Only 8/16 bit supported"});
  }
  {
    WavSpec s = spec();
    s.format = 3;
    cases.push_back({"float", BuildWav(s), "Unsupported compression"});
  }
  {
    WavSpec s = spec();
    s.channels = 0;
    cases.push_back({"no channels", BuildWav(s), "Unsupported channel count 0"});
  }
  {
    WavSpec s = spec();
    s.channels = 6;
    cases.push_back({"six channels", BuildWav(s), "Unsupported channel count 6"});
  }
  {
    WavSpec s = spec();
    s.rate = 0;
    cases.push_back({"zero rate", BuildWav(s), "Bad sample rate 0"});
  }
  {
    WavSpec s = spec();
    s.writeData = false;
    cases.push_back({"no data chunk", BuildWav(s), "No data chunk"});
  }
  {
    WavSpec s = spec();
    s.chunks.push_back({"LIST", std::vector<unsigned char>(8, 'x')});
    std::vector<unsigned char> bytes = BuildWav(s);
    // The LIST size claims far more than the file holds.
    bytes[36 + 4] = 0xFF;
    bytes[36 + 5] = 0xFF;
    bytes[36 + 6] = 0xFF;
    bytes[36 + 7] = 0x7F;
    cases.push_back({"chunk past the end", bytes, "Chunk LIST runs past the end of the file"});
  }
  {
    std::vector<unsigned char> bytes = BuildWav(spec());
    bytes[0] = 'R';
    bytes[1] = 'I';
    bytes[2] = 'F';
    bytes[3] = 'X';
    cases.push_back({"not RIFF", bytes, "Bad RIFF format 58464952"});
  }
  {
    std::vector<unsigned char> bytes = BuildWav(spec());
    bytes[8] = 'A';
    cases.push_back({"not WAVE", bytes, "Bad WAV format"});
  }
  {
    std::vector<unsigned char> bytes = BuildWav(spec());
    bytes[12] = 'F';
    cases.push_back({"no fmt", bytes, "Bad WAV/fmt format"});
  }
  {
    std::vector<unsigned char> bytes = BuildWav(spec());
    bytes[16] = 14;
    cases.push_back({"short fmt", bytes, "Bad fmt size format"});
  }
  {
    std::vector<unsigned char> bytes = BuildWav(spec());
    bytes[16] = 0xF0;
    bytes[17] = 0xFF;
    cases.push_back({"fmt past the end", bytes, "Chunk fmt  runs past the end of the file"});
  }
  for (const Case& c : cases) {
    LogCapture log;
    auto wav = Open(c.bytes);
    EXPECT_FALSE(wav) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    EXPECT_TRUE(log.Contains(std::string("[*ERROR*] ") + c.reason)) << c.name;
  }
}

TEST_F(WavFileTest, EveryCutOfTheHeaderFailsCleanly) {
  std::vector<unsigned char> whole = BuildWav(WavSpec());
  // The header alone is 44 bytes; every shorter cut must fail without reading past it.
  for (size_t length = 0; length < 44; length++) {
    std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(length));
    auto wav = Open(cut);
    EXPECT_FALSE(wav) << length;
    EXPECT_FALSE(reason.empty()) << length;
  }
  // A header with a data chunk of no frames opens with size 0.
  auto empty = Open(whole);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetSize(-1), 0);
  EXPECT_TRUE(empty->Load(0, 0));
}

TEST_F(WavFileTest, AMissingFileOpensNothingWithoutAnError) {
  LogCapture log;
  std::unique_ptr<WavFile> wav(WavFile::Open(dir.Sub("absent.wav").c_str()));
  EXPECT_FALSE(wav);
  EXPECT_FALSE(log.Contains("*ERROR*"));
}

namespace {

// The Unix file system, counting the reads of the files it opens.
class CountingFile : public I_File {
public:
  CountingFile(I_File* file, int& reads) : file_(file), reads_(reads) {}
  ~CountingFile() override { delete file_; }
  int Read(void* buffer, int size, int count) override {
    reads_++;
    return file_->Read(buffer, size, count);
  }
  int Write(const void* buffer, int size, int count) override {
    return file_->Write(buffer, size, count);
  }
  void Printf(const char*, ...) override {}
  void Seek(long offset, int origin) override { file_->Seek(offset, origin); }
  long Tell() override { return file_->Tell(); }
  bool Close() override { return file_->Close(); }

private:
  I_File* file_;
  int& reads_;
};

class CountingFileSystem : public UnixFileSystem {
public:
  I_File* Open(const char* path, const char* mode, std::string* reason) override {
    I_File* file = UnixFileSystem::Open(path, mode, reason);
    return file != nullptr ? new CountingFile(file, reads) : nullptr;
  }
  int reads = 0;
};

// Loads the file with the given configuration key; the reads Load made, -1 on failure.
int LoadReads(const std::string& path, const char* key) {
  if (key != nullptr) {
    const char* argv[] = {"test", key};
    Config::GetInstance()->ProcessArguments(2, const_cast<char**>(argv));
  }
  CountingFileSystem fs;
  FileSystem* previous = FileSystem::GetInstance();
  FileSystem::Install(&fs);
  std::unique_ptr<WavFile> wav(WavFile::Open(path.c_str()));
  if (!wav) {
    return -1;
  }
  fs.reads = 0;
  bool loaded = wav->Load(0, wav->GetSize(-1));
  int reads = fs.reads;
  wav.reset();
  FileSystem::Install(previous);
  return loaded ? reads : -1;
}

} // namespace

// The chunk size is read once per process, when the first file is built: each case runs in a
// process of its own.
TEST_F(WavFileTest, AConfiguredChunkSizeReadsTheDataInChunksOfThatSize) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WavSpec spec;
  spec.data.assign(10000, 0x11);
  std::string path = dir.Sub("chunks.wav");
  WriteFile(path, BuildWav(spec));
  // 10000 bytes in chunks of 512 are 20 reads; without the key they are one.
  EXPECT_EXIT(std::exit(LoadReads(path, "SAMPLELOADCHUNKSIZE=512") == 20 ? 0 : 2),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::exit(LoadReads(path, nullptr) == 1 ? 0 : 2), ::testing::ExitedWithCode(0), "");
}
