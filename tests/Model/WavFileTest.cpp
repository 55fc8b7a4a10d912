/*
 * Checks that a sample file loads as interleaved 16-bit values whatever its stored width, and that
 * a file it cannot take is refused with an exact message. Test bytes come from BuildWav, from Riff
 * with hand-made chunks, or from the corpus; the fixture's Open writes them to disk and opens the
 * result. A test then checks the frame count, calls Load for a range of frames, and only then
 * reads the buffer. The last test instead swaps in a file system that counts reads, and does so in
 * child processes because the chunk size setting is read once per process.
 */
#include "Model/Samples/WavFile.h"
#include "ModelTestSupport.h"
#include "System/Config.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace ModelTest;

namespace {

class WavFileTest : public ::testing::Test {
protected:
  void SetUp() override { InstallServices(); }

  // Writes bytes to a file and opens it; reason holds why it failed.
  std::unique_ptr<WavFile> Open(const std::vector<unsigned char>& bytes) {
    // The name is the same for every call, so opening a second file replaces the one on disk
    // behind an earlier WavFile. Load what is needed from the first and copy it out before opening
    // the next.
    std::string path = dir.Sub("test.wav");
    WriteFile(path, bytes);
    // Cleared so that in a loop over cases a message left by the previous file cannot pass for
    // this one's.
    reason.clear();
    return std::unique_ptr<WavFile>(WavFile::Open(path.c_str(), &reason));
  }

  // The buffer holds 16-bit values even when the file has 8, 24, 32 or 64 bits per sample. Index 0
  // is the first value of the last loaded range, not of the file.
  const short* Samples(WavFile& wav) { return static_cast<const short*>(wav.GetSampleBuffer(-1)); }

  // Every value of a loaded file.
  std::vector<short> Values(WavFile& wav) {
    const short* samples = Samples(wav);
    // GetSize counts frames, so stereo needs the channel factor: 4 frames are 8 values. The range
    // covers the whole file, so call this only after Load(0, GetSize(-1)); after a partial load it
    // would run past what was loaded.
    return std::vector<short>(samples, samples + wav.GetSize(-1) * wav.GetChannelCount(-1));
  }

  TempDir dir;
  std::string reason;
};

// A file of the corpus that other programs wrote (tests/data/wav).
std::vector<unsigned char> Corpus(const std::string& name) {
  // The environment variable wins over the folder compiled in, so a built test can run against
  // data kept elsewhere.
  const char* data = std::getenv("VELMORA_TEST_DATA");
  std::string text =
      ReadFile(std::string(data != nullptr ? data : VELMORA_TEST_DATA_DIR) + "/wav/" + name);
  return std::vector<unsigned char>(text.begin(), text.end());
}

// The id is four characters, trailing space included. The body is given without header or pad
// byte; Riff adds both.
struct Chunk {
  std::string id;
  std::vector<unsigned char> body;
};

// A RIFF/WAVE file of the given chunks in that order, each odd-sized body padded.
std::vector<unsigned char> Riff(const std::vector<Chunk>& chunks) {
  std::vector<unsigned char> out;
  PutId(out, "RIFF");
  // A placeholder, filled in below once the total length is known.
  Put32(out, 0);
  PutId(out, "WAVE");
  for (const Chunk& chunk : chunks) {
    PutId(out, chunk.id.c_str());
    Put32(out, static_cast<uint32_t>(chunk.body.size()));
    out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    // The size field written above keeps the unpadded length: a 3-byte body is announced as 3 but
    // takes 4 bytes, which keeps the next chunk header on an even offset.
    if (chunk.body.size() % 2 != 0) {
      out.push_back(0);
    }
  }
  // The RIFF size leaves out the id and the size field themselves. With a 16-byte fmt and 6 bytes
  // of data the file is 12 + 24 + 14 = 50 bytes and the field holds 42, stored low byte first at
  // offsets 4 to 7.
  uint32_t riff = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; i++) {
    out[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
  }
  return out;
}

// The 16 bytes of a plain "fmt " chunk.
std::vector<unsigned char> Fmt(uint16_t tag, uint16_t channels, uint16_t bits) {
  std::vector<unsigned char> out;
  Put16(out, tag);
  Put16(out, channels);
  Put32(out, 44100);
  // Bytes per second, then bytes per frame: 24-bit stereo gives 264600 and 6. Both must follow
  // from channels and bits, or the header would contradict itself.
  Put32(out, 44100u * channels * bits / 8);
  Put16(out, static_cast<uint32_t>(channels * bits / 8));
  Put16(out, bits);
  return out;
}

// The 40 bytes of an extensible "fmt " chunk whose sub-format is the standard GUID of tag.
std::vector<unsigned char> ExtensibleFmt(uint16_t tag, uint16_t channels, uint16_t bits,
                                         uint16_t validBits = 0) {
  // 0xFFFE marks the extensible form, in which the real format moves to the sub-format. The 16
  // plain bytes, a 2-byte extension size and the 22 bytes it announces make the 40.
  std::vector<unsigned char> out = Fmt(0xFFFE, channels, bits);
  Put16(out, 22);
  Put16(out, validBits != 0 ? validBits : bits);
  // The speaker mask: front centre for mono, front left and right otherwise. The six-channel case
  // also gets the stereo mask, so it is refused for its channel count and not for anything here.
  Put32(out, channels == 1 ? 0x4 : 0x3);
  Put16(out, tag);
  // The tag is the first two bytes of the GUID and these 14 are the fixed rest. They start at
  // offset 26 of the chunk, so the bad-file case that changes byte 30 alters the fifth of them and
  // leaves the tag intact.
  const unsigned char tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  out.insert(out.end(), tail, tail + sizeof(tail));
  return out;
}

void Put24(std::vector<unsigned char>& out, int32_t value) {
  for (int i = 0; i < 3; i++) {
    // Shifting the unsigned form keeps the two's complement bits of negative values: -1 becomes FF
    // FF FF and -0x800000 becomes 00 00 80.
    out.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i)));
  }
}

template <typename Real> void PutReal(std::vector<unsigned char>& out, Real value) {
  unsigned char bytes[sizeof(Real)];
  std::memcpy(bytes, &value, sizeof(Real)); // the tests run on little-endian hosts
  out.insert(out.end(), bytes, bytes + sizeof(Real));
}

} // namespace

TEST_F(WavFileTest, EightBitMonoIsWidenedToSigned16Bits) {
  WavSpec spec;
  spec.bits = 8;
  spec.rate = 22050;
  // 8-bit WAV samples are unsigned with silence at 0x80, so the expected result is (value - 128) *
  // 256. The top value gives 32512, not 32767: the conversion shifts and does not stretch.
  spec.data = {0x00, 0x80, 0xFF};
  auto wav = Open(BuildWav(spec));
  ASSERT_TRUE(wav) << reason;
  EXPECT_EQ(wav->GetSize(-1), 3);
  EXPECT_EQ(wav->GetSampleRate(-1), 22050);
  EXPECT_EQ(wav->GetChannelCount(-1), 1);
  ASSERT_TRUE(wav->Load(0, 3));
  // The samples are read after Close, so the loaded buffer has to outlive the open file.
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
  // Six values from three frames: a conversion loop that counted frames instead of values would
  // leave the second half unconverted.
  const short expected[] = {256, -256, 16 * 256, -16 * 256, 127 * 256, -128 * 256};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(Samples(*wav)[i], expected[i]) << i;
  }
}

TEST_F(WavFileTest, SixteenBitStereoLoadsFramesFromAnyFirstFrame) {
  WavSpec spec;
  spec.channels = 2;
  for (int v : {1, -1, 2, -2, 3, -3, 0x7FFF, -0x8000}) {
    // The narrowing to int16_t comes first so that negatives keep their 16-bit pattern; -0x8000 is
    // stored as 0x8000.
    Put16(spec.data, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  auto wav = Open(BuildWav(spec));
  ASSERT_TRUE(wav) << reason;
  EXPECT_EQ(wav->GetSize(-1), 4);
  EXPECT_EQ(wav->GetRootNote(-1), 60);
  EXPECT_EQ(wav->GetLoopStart(-1), -1);
  EXPECT_EQ(wav->GetLoopEnd(-1), -1);
  EXPECT_FALSE(wav->IsMulti());
  // Frame 2 lands at the start of the buffer, so its left value 3 is at index 0.
  ASSERT_TRUE(wav->Load(2, 2));
  EXPECT_EQ(Samples(*wav)[0], 3);
  EXPECT_EQ(Samples(*wav)[1], -3);
  EXPECT_EQ(Samples(*wav)[2], 0x7FFF);
  EXPECT_EQ(Samples(*wav)[3], -0x8000);
  // Frames 3 and 4 are asked for but only 0 to 3 exist. The load is refused as a whole, not
  // shortened to the one frame that is there.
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
  // BuildWav adds no pad, so the data id follows at once on an odd offset. A reader that skipped a
  // pad byte without checking would start one byte late and miss the data chunk.
  spec.chunks.push_back({"note", std::vector<unsigned char>(3, 'z')});
  Put16(spec.data, 77);
  auto wav = Open(BuildWav(spec));
  ASSERT_TRUE(wav) << reason;
  ASSERT_TRUE(wav->Load(0, 1));
  EXPECT_EQ(Samples(*wav)[0], 77);
}

TEST_F(WavFileTest, FmtAndDataAreFoundAnywhereAmongOtherChunks) {
  // Three 16-bit mono values; the 8-bit case has an odd-sized, padded data chunk.
  const std::vector<unsigned char> fmt = Fmt(1, 1, 16);
  // Little-endian 1000, -2000 and 3000; 30 F8 is 0xF830, which is 63536 - 65536.
  const std::vector<unsigned char> data = {0xE8, 0x03, 0x30, 0xF8, 0xB8, 0x0B};
  const std::vector<unsigned char> junk(28, 0);
  const std::vector<unsigned char> odd = {'o', 'd', 'd'};
  // Takes its argument by value, so the shared fmt stays 16 bytes for the other cases. The two
  // zero bytes announce an empty extension.
  auto WithExtension = [](std::vector<unsigned char> body) {
    body.insert(body.end(), {0, 0});
    return body;
  };
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
  };
  // Each case carries the same fmt settings and data, so one expectation serves them all. When the
  // data comes first, the reader has to remember where it lies and go on looking for the format
  // before it can tell how many frames there are.
  const Case cases[] = {
      {"JUNK before fmt", {{"JUNK", junk}, {"fmt ", fmt}, {"data", data}}},
      {"bext and JUNK before fmt, LIST between",
       {{"bext", std::vector<unsigned char>(602, 0)},
        {"JUNK", junk},
        {"fmt ", fmt},
        {"LIST", {'I', 'N', 'F', 'O'}},
        {"data", data}}},
      {"odd chunk with its pad before fmt", {{"odd ", odd}, {"fmt ", fmt}, {"data", data}}},
      {"fact, PEAK, smpl and an unknown chunk between",
       {{"fmt ", fmt},
        {"fact", {3, 0, 0, 0}},
        {"PEAK", std::vector<unsigned char>(24, 1)},
        {"smpl", std::vector<unsigned char>(36, 2)},
        {"zzzz", odd},
        {"data", data}}},
      {"chunks after the data", {{"fmt ", fmt}, {"data", data}, {"LIST", odd}, {"id3 ", junk}}},
      {"fmt after the data", {{"data", data}, {"LIST", odd}, {"fmt ", fmt}}},
      {"fmt with an extension", {{"fmt ", WithExtension(fmt)}, {"data", data}}},
      {"extensible fmt", {{"fmt ", ExtensibleFmt(1, 1, 16)}, {"data", data}}},
  };
  for (const Case& c : cases) {
    auto wav = Open(Riff(c.chunks));
    ASSERT_TRUE(wav) << c.name << ": " << reason;
    ASSERT_EQ(wav->GetSize(-1), 3) << c.name;
    ASSERT_TRUE(wav->Load(0, 3)) << c.name;
    EXPECT_EQ(Values(*wav), (std::vector<short>{1000, -2000, 3000})) << c.name;
  }
  // An 8-bit mono data chunk of odd size with its pad byte, the format after it.
  auto wav = Open(Riff({{"data", {0x00, 0x80, 0xFF}}, {"fmt ", Fmt(1, 1, 8)}}));
  ASSERT_TRUE(wav) << reason;
  ASSERT_TRUE(wav->Load(0, 3));
  EXPECT_EQ(Values(*wav), (std::vector<short>{-128 * 256, 0, 127 * 256}));
}

TEST_F(WavFileTest, WiderSamplesAreRoundedToTheNearest16BitValue) {
  // Each format with the values that show its rounding: ties away from zero, the extremes
  // held, floats clamped; mono and stereo, plain and extensible format chunks.
  std::vector<unsigned char> pcm24;
  // One 16-bit step is 256 here: 128 is half a step and rounds to 1, 127 falls to 0, -129 goes to
  // -1. 0x7FFFFF would round up to 32768 and is held at 32767.
  for (int32_t v : {0x7FFFFF, -0x800000, 128, -128, 127, -129, 0x12345, -1}) {
    Put24(pcm24, v);
  }
  std::vector<unsigned char> pcm32;
  // The same pattern with a step of 65536: 0x8000 is exactly half and gives 1, and 0x12345678
  // gives 0x1234, which is 4660.
  for (int32_t v : {INT32_MAX, INT32_MIN, 0x8000, -0x8000, 0x7FFF, -0x8001, 0x12345678, -1}) {
    Put32(pcm32, static_cast<uint32_t>(v));
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<unsigned char> float32;
  // Floats are scaled by 32768, so 1.0 lands one past the top and is held at 32767. NaN has no
  // order and slips through plain range comparisons; it must come out as 0.
  for (float v : {1.0f, -1.0f, 0.5f / 32768, -0.5f / 32768, 2.0f, -INFINITY, nan, 0.25f}) {
    PutReal(float32, v);
  }
  std::vector<unsigned char> float64;
  // -2.5 steps must give -3, which rounding to even would turn into -2. 0.49999999 of a step must
  // give 0; narrowed to float first it would become exactly 0.5 and round to 1.
  for (double v : {1.0, -1.0, 1.5 / 32768, -2.5 / 32768, 1e300, -2.0, 0.49999999 / 32768, 0.75}) {
    PutReal(float64, v);
  }
  const std::vector<short> pcm24Values = {32767, -32768, 1, -1, 0, -1, 291, 0};
  const std::vector<short> pcm32Values = {32767, -32768, 1, -1, 0, -1, 4660, 0};
  const std::vector<short> float32Values = {32767, -32768, 1, -1, 32767, -32768, 0, 8192};
  const std::vector<short> float64Values = {32767, -32768, 2, -3, 32767, -32768, 0, 24576};
  // Data and values are references to the vectors above, which several cases share; fmt is a copy
  // because it is built in place from a temporary.
  struct Case {
    const char* name;
    std::vector<unsigned char> fmt;
    const std::vector<unsigned char>& data;
    const std::vector<short>& values;
  };
  // The case with 24 valid bits expects the same values as full 32-bit data, so the valid-bit
  // count must not change the conversion.
  const Case cases[] = {
      {"24-bit mono", Fmt(1, 1, 24), pcm24, pcm24Values},
      {"24-bit stereo, extensible", ExtensibleFmt(1, 2, 24), pcm24, pcm24Values},
      {"32-bit stereo", Fmt(1, 2, 32), pcm32, pcm32Values},
      {"32-bit holding 24 valid bits, extensible", ExtensibleFmt(1, 1, 32, 24), pcm32, pcm32Values},
      {"float mono", Fmt(3, 1, 32), float32, float32Values},
      {"float stereo, extensible", ExtensibleFmt(3, 2, 32), float32, float32Values},
      {"double mono", Fmt(3, 1, 64), float64, float64Values},
      {"double stereo, extensible", ExtensibleFmt(3, 2, 64), float64, float64Values},
  };
  for (const Case& c : cases) {
    auto wav = Open(Riff({{"fmt ", c.fmt}, {"data", c.data}}));
    ASSERT_TRUE(wav) << c.name << ": " << reason;
    const int channels = wav->GetChannelCount(-1);
    ASSERT_EQ(wav->GetSize(-1) * channels, 8) << c.name;
    ASSERT_TRUE(wav->Load(0, wav->GetSize(-1))) << c.name;
    EXPECT_EQ(Values(*wav), c.values) << c.name;
    // From a later frame, as the pre-listen streamer loads.
    ASSERT_TRUE(wav->Load(1, 2)) << c.name;
    // Frame 1 begins at value number "channels": mono compares values 1 and 2, stereo values 2 to
    // 5.
    for (int i = 0; i < 2 * channels; i++) {
      EXPECT_EQ(Samples(*wav)[i], c.values[channels + i]) << c.name << " " << i;
    }
  }
}

TEST_F(WavFileTest, FilesWrittenBySoxAndFfmpegLoadAsTheSixteenBitSource) {
  auto source = Open(Corpus("source16.wav"));
  ASSERT_TRUE(source) << reason;
  ASSERT_EQ(source->GetSize(-1), 256);
  ASSERT_TRUE(source->Load(0, 256));
  const std::vector<short> expected = Values(*source);
  // The source reaches both extremes, so the conversions are checked at full scale.
  EXPECT_NE(std::find(expected.begin(), expected.end(), -32768), expected.end());
  // Equality is exact because widening a 16-bit value is reversible: x * 256 or x / 32768 rounds
  // back to x.
  EXPECT_NE(std::find(expected.begin(), expected.end(), 32767), expected.end());
  for (const char* name :
       {"sox-pcm24.wav", "sox-pcm32.wav", "sox-float32.wav", "sox-float64.wav", "ffmpeg-pcm24.wav",
        "ffmpeg-pcm32.wav", "ffmpeg-float32.wav", "ffmpeg-float64.wav", "ffmpeg-pcm24-bext.wav",
        "ffmpeg-pcm24-pipe.wav"}) {
    LogCapture log;
    auto wav = Open(Corpus(name));
    ASSERT_TRUE(wav) << name << ": " << reason;
    EXPECT_EQ(wav->GetSampleRate(-1), 44100) << name;
    EXPECT_EQ(wav->GetChannelCount(-1), 2) << name;
    ASSERT_EQ(wav->GetSize(-1), 256) << name;
    ASSERT_TRUE(wav->Load(0, 256)) << name;
    EXPECT_EQ(Values(*wav), expected) << name;
    EXPECT_FALSE(log.Contains("*ERROR*")) << name;
  }
}

TEST_F(WavFileTest, ADataSizePastTheEndLoadsTheWholeFramesTheFileHolds) {
  // The first value turns into -1 if held in a signed 32-bit number, the second stays positive but
  // is huge, and the third is only slightly wrong. The real data is 22 bytes.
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
    // 22 bytes at 4 bytes a frame are 5 whole frames; the eleventh value is dropped, so the last
    // one loaded is 10.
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
  // A valid file with a single sample. Cases built on it change one property, so the message can
  // come only from that change.
  auto spec = [] {
    WavSpec s;
    Put16(s.data, 1);
    return s;
  };
  {
    WavSpec s = spec();
    s.bits = 12;
    cases.push_back({"12-bit PCM", BuildWav(s), "Unsupported PCM sample size of 12 bits"});
  }
  {
    WavSpec s = spec();
    s.format = 3;
    cases.push_back({"16-bit float", BuildWav(s), "Unsupported float sample size of 16 bits"});
  }
  {
    WavSpec s = spec();
    s.format = 2;
    cases.push_back({"ADPCM", BuildWav(s), "Unsupported compression (format 0x0002)"});
  }
  cases.push_back({"extensible ADPCM", Riff({{"fmt ", ExtensibleFmt(2, 1, 16)}, {"data", {1, 0}}}),
                   "Unsupported compression (format 0x0002)"});
  {
    std::vector<unsigned char> fmt = ExtensibleFmt(1, 1, 16);
    fmt[30] = 0x11; // not the standard GUID
    cases.push_back({"extensible, other GUID", Riff({{"fmt ", fmt}, {"data", {1, 0}}}),
                     "Unsupported compression (unknown extensible sub-format)"});
  }
  {
    std::vector<unsigned char> fmt = ExtensibleFmt(1, 1, 16);
    // Cut just before the sub-format GUID, so the tag that decides the format is not there to
    // read.
    fmt.resize(24);
    cases.push_back(
        {"extensible, short fmt", Riff({{"fmt ", fmt}, {"data", {1, 0}}}), "Bad fmt size format"});
  }
  cases.push_back(
      {"extensible, six channels",
       Riff({{"fmt ", ExtensibleFmt(1, 6, 16)}, {"data", std::vector<unsigned char>(12)}}),
       "Unsupported channel count 6"});
  cases.push_back({"no fmt at all", Riff({{"LIST", {1, 2}}, {"data", {1, 0}}}), "No fmt chunk"});
  {
    // The data comes first and claims the rest of the file: no format can follow it.
    std::vector<unsigned char> bytes = Riff({{"data", {1, 0, 2, 0}}, {"fmt ", Fmt(1, 1, 16)}});
    // Offset 16 is the low end of the data size: 12 bytes of RIFF header and the 4-byte id come
    // before it. The size becomes 65535 for a body of 4 bytes, which swallows the fmt chunk behind
    // it.
    bytes[16] = 0xFF;
    bytes[17] = 0xFF;
    cases.push_back({"data before fmt, past the end", bytes, "No fmt chunk"});
  }
  // What other programs write that is not taken.
  const std::pair<const char*, const char*> written[] = {
      {"ffmpeg-six.wav", "Unsupported channel count 6"},
      {"sox-ima-adpcm.wav", "Unsupported compression (format 0x0011)"},
      {"sox-ulaw.wav", "Unsupported compression (format 0x0007)"},
      {"sox.flac", "Bad RIFF format 43614c66"},
      {"sox.aiff", "Bad RIFF format 4d524f46"},
      {"ffmpeg.ogg", "Bad RIFF format 5367674f"},
  };
  // For foreign files the number in the message is the first four bytes read as a little-endian
  // integer: "fLaC" is 66 4C 61 43 and shows as 43614c66.
  for (const auto& file : written) {
    cases.push_back({file.first, Corpus(file.first), file.second});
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
    // Chunk ids are case-sensitive: "Fmt " counts as an unknown chunk and is skipped, so the
    // complaint is a missing format, not a bad one.
    bytes[12] = 'F';
    cases.push_back({"no fmt", bytes, "No fmt chunk"});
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
    // The two spaces are right: the id is "fmt " with its own trailing space.
    cases.push_back({"fmt past the end", bytes, "Chunk fmt  runs past the end of the file"});
  }
  for (const Case& c : cases) {
    // An entry without bytes would be refused for being empty, which would say nothing about the
    // fault the case is named after.
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    LogCapture log;
    auto wav = Open(c.bytes);
    EXPECT_FALSE(wav) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    // The caller that takes the reason reports it; nothing is logged twice.
    EXPECT_FALSE(log.Contains("*ERROR*")) << c.name;
  }
  // Without a caller to report it, the reason is logged in one line with the file.
  LogCapture log;
  std::string path = dir.Sub("test.wav");
  WriteFile(path, cases[0].bytes);
  EXPECT_FALSE(std::unique_ptr<WavFile>(WavFile::Open(path.c_str())));
  EXPECT_TRUE(log.Contains("[*ERROR*] " + path + ": " + cases[0].reason));
}

TEST_F(WavFileTest, EveryCutOfTheHeaderFailsCleanly) {
  std::vector<unsigned char> whole = BuildWav(WavSpec());
  // The header alone is 44 bytes; every shorter cut must fail without reading past it.
  for (size_t length = 0; length < 44; length++) {
    // Length 0 is tried too, an existing file with nothing in it. The other cuts fall inside the
    // RIFF header, the fmt chunk and the data header.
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
  // No reason pointer is passed here either, yet unlike a bad file an absent one must not be
  // logged as an error.
  EXPECT_FALSE(log.Contains("*ERROR*"));
}

namespace {

// The Unix file system, counting the reads of the files it opens.
class CountingFile : public I_File {
public:
  // Takes ownership of the wrapped file and deletes it. The counter belongs to the file system
  // that opened it, which must therefore outlive this object.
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
    // A failed open passes through as null, so the caller sees the same failure as without
    // counting.
    return file != nullptr ? new CountingFile(file, reads) : nullptr;
  }
  int reads = 0;
};

// Loads the file with the given configuration key; the reads Load made, -1 on failure or
// when the values are not the expected ones (when given).
int LoadReads(const std::string& path, const char* key,
              const std::vector<short>* expected = nullptr) {
  // The key has to be set before the first WavFile is built, as later changes to the chunk size
  // are not seen. The first argument stands for the program name.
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
  // Opening already read the header; from here only the reads made by Load count.
  fs.reads = 0;
  bool loaded = wav->Load(0, wav->GetSize(-1));
  int reads = fs.reads;
  if (loaded && expected != nullptr) {
    const short* samples = static_cast<const short*>(wav->GetSampleBuffer(-1));
    // Compares one value per frame, so an expected list can be given only for mono files.
    loaded = std::vector<short>(samples, samples + wav->GetSize(-1)) == *expected;
  }
  // The file goes first because it still refers to the counter in fs, which ends with this
  // function.
  wav.reset();
  FileSystem::Install(previous);
  return loaded ? reads : -1;
}

} // namespace

// The chunk size is read once per process, when the first file is built: each case runs in a
// process of its own.
TEST_F(WavFileTest, AConfiguredChunkSizeReadsTheDataInChunksOfThatSize) {
  // In this style each EXPECT_EXIT starts the test program afresh and runs this test up to that
  // statement. A plain fork would inherit a chunk size that an earlier test had already caused to
  // be read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WavSpec spec;
  spec.data.assign(10000, 0x11);
  std::string path = dir.Sub("chunks.wav");
  WriteFile(path, BuildWav(spec));
  // 10000 bytes in chunks of 512 are 20 reads; without the key they are one.
  EXPECT_EXIT(std::exit(LoadReads(path, "SAMPLELOADCHUNKSIZE=512") == 20 ? 0 : 2),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::exit(LoadReads(path, nullptr) == 1 ? 0 : 2), ::testing::ExitedWithCode(0), "");

  // 24-bit samples: 3333 values, 9999 bytes, in chunks of 510 (512 rounded down to whole
  // samples) are 20 reads; without the key, one block.
  std::vector<unsigned char> data;
  std::vector<short> values;
  for (int i = 0; i < 3333; i++) {
    values.push_back(static_cast<short>(i * 37 % 60000 - 30000));
    // Multiplying by 256 leaves nothing to round, so each value must come back unchanged. Chunks
    // of 510 and of 512 bytes would both take 20 reads for 9999 bytes; it is the values that show
    // no sample was split between two chunks.
    Put24(data, values.back() * 256);
  }
  std::string wide = dir.Sub("chunks24.wav");
  WriteFile(wide, Riff({{"fmt ", Fmt(1, 1, 24)}, {"data", data}}));
  EXPECT_EXIT(std::exit(LoadReads(wide, "SAMPLELOADCHUNKSIZE=512", &values) == 20 ? 0 : 2),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::exit(LoadReads(wide, nullptr, &values) == 1 ? 0 : 2),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::exit(LoadReads(path, nullptr) == 1 ? 0 : 2), ::testing::ExitedWithCode(0), "");
}
