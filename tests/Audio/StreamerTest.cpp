// The pre-listen streamer on real files: what each block holds (the file's frames, attenuated,
// then silence), how a stream ends, and files that change on disk or are refused while the
// user listens.
#include "Audio/AudioFileStreamer.h"
#include "ProjectFixtures.h"

#include "AudioTestSupport.h"
#include "GraphFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A tick's output of the streamer, with guard values after it.
struct Tick {
  bool sound;
  // Interleaved stereo: frame i has its left value at 2 * i and its right value at 2 * i + 1.
  std::vector<int32_t> frames;
};

// Fills the buffer before each render. It is no multiple of 32768, so it can equal neither silence
// nor a value from Heard, and a value the streamer left unwritten fails the comparisons.
constexpr int32_t kGuard = 0x5A5A5A5A;

// Renders into a buffer eight values longer than the tick, checks that those eight still hold the
// guard, then cuts them off. When the streamer reports no sound, the frames stay as it left them,
// guard values included.
Tick Render(AudioFileStreamer& streamer, int frames) {
  std::vector<int32_t> buffer(static_cast<size_t>(frames) * 2 + 8, kGuard);
  Tick tick;
  tick.sound = streamer.Render(buffer.data(), frames);
  for (size_t i = static_cast<size_t>(frames) * 2; i < buffer.size(); i++) {
    EXPECT_EQ(buffer[i], kGuard) << "written past the tick";
  }
  buffer.resize(static_cast<size_t>(frames) * 2);
  tick.frames = std::move(buffer);
  return tick;
}

// The value the graph receives for a 16-bit sample.
int32_t Heard(int16_t sample, int shift) {
  // The extra 1 halves the sample even at attenuation 0. Bits are dropped before the scaling, so
  // the order matters: 12345 at shift 1 gives 12345 >> 2 = 3086, then 3086 * 32768 = 101122048.
  // Negative samples round down, so -1 stays -1 at every shift.
  return (sample >> (shift + 1)) * 32768;
}

class StreamerTest : public ::testing::Test {
protected:
  // Each test starts from attenuation 1, which is why the tests that set none pass a shift of 1 to
  // Heard.
  void SetUp() override {
    fixtures::InstallServices();
    audiotest::SetConfig("PRELISTENATTENUATION", "1");
  }
  // The setting lives outside the fixture, and the attenuation test ends with 3, so it is put back
  // for whatever runs next.
  void TearDown() override { audiotest::SetConfig("PRELISTENATTENUATION", "1"); }

  // Returns the path even when the write failed, since EXPECT_TRUE lets the test go on. Stereo
  // samples must come in interleaved, and the rate is fixed at 44100 Hz.
  std::string Write(const std::string& name, const std::vector<int16_t>& samples, int channels = 1,
                    int bits = 16) {
    const std::string path = folder_.Sub(name);
    EXPECT_TRUE(fixtures::WriteFile(path, fixtures::WavBytes(samples, channels, 44100, bits)));
    return path;
  }

  fixtures::TempFolder folder_{"velmora-streamer"};
  // Lives for the whole test, across the cases of a loop. The lengths and paths in the expected
  // lines tell the cases apart.
  audiotest::TraceCapture trace_;
};

// The frames of a file, tick after tick: each tick holds the next frames of the file, the
// tick in which the file ends holds its last frames and then silence, and nothing sounds
// after it.
TEST_F(StreamerTest, EachTickPlaysTheNextFramesAndTheLastTickEndsInSilence) {
  struct Case {
    const char* what;
    int fileFrames;
    int tickFrames;
    std::vector<int> soundFrames; // file frames in each tick that sounds
  };
  const Case cases[] = {
      {"ends mid-block", 1000, 400, {400, 400, 200}},
      {"shorter than one block", 300, 400, {300}},
      {"ends on a block's end", 800, 400, {400, 400}},
      {"ticks longer than a read block", 9000, 5000, {5000, 4000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int16_t> samples = fixtures::Saw(c.fileFrames, 97);
    AudioFileStreamer streamer;
    ASSERT_TRUE(streamer.StartStreaming(Write("saw.wav", samples).c_str()));
    // Position in the file at which the current tick begins.
    int frame = 0;
    for (int played : c.soundFrames) {
      Tick tick = Render(streamer, c.tickFrames);
      ASSERT_TRUE(tick.sound);
      for (int i = 0; i < c.tickFrames; i++) {
        // Past the last file frame the tick must hold exact zeros. For 1000 frames in ticks of
        // 400, the third tick has 200 frames of sound and 200 of silence.
        const int32_t expected = i < played ? Heard(samples[frame + i], 1) : 0;
        ASSERT_EQ(tick.frames[2 * i], expected) << "frame " << i;
        ASSERT_EQ(tick.frames[2 * i + 1], expected) << "frame " << i;
      }
      frame += played;
    }
    // The tick that plays the last frame also ends the stream. With 800 frames in ticks of 400,
    // the second tick is full and must still notice the end, without another tick to find it.
    EXPECT_FALSE(streamer.IsStreaming());
    EXPECT_FALSE(Render(streamer, c.tickFrames).sound);
    // The trace is read only after the stop, so the test does not promise the end line any
    // earlier.
    streamer.StopStreaming();
    EXPECT_TRUE(
        trace_.Contains("[-D-] Reached the end of " + std::to_string(c.fileFrames) + " samples"));
  }
}

TEST_F(StreamerTest, TheAttenuationShiftsEverySampleAndMonoFillsBothChannels) {
  // Both ends of the 16-bit range, and small negative values that show the rounding. At shift 3,
  // -32768 becomes -2048 before the scaling.
  const std::vector<int16_t> left = {32767, -32768, 12345, -1, 0, 255};
  const std::vector<int16_t> right = {-200, 7, 30000, -30000, 1, -2};
  struct Case {
    const char* attenuation;
    int shift;
    int channels;
  };
  const Case cases[] = {
      {"0", 0, 1}, {"1", 1, 1}, {"3", 3, 1}, {"1", 1, 2}, {"3", 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("attenuation ") + c.attenuation + ", channels " +
                 std::to_string(c.channels));
    audiotest::SetConfig("PRELISTENATTENUATION", c.attenuation);
    const std::string path = c.channels == 1
                                 ? Write("mono.wav", left)
                                 : Write("stereo.wav", fixtures::Stereo(left, right), 2);
    AudioFileStreamer streamer;
    ASSERT_TRUE(streamer.StartStreaming(path.c_str()));
    EXPECT_EQ(streamer.GetShift(), c.shift);
    // Four of the six frames, so the stream does not end here and the whole tick is sound.
    Tick tick = Render(streamer, 4);
    ASSERT_TRUE(tick.sound);
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(tick.frames[2 * i], Heard(left[i], c.shift)) << "frame " << i;
      // A mono file has no right channel of its own, so the right output must repeat the left
      // sample.
      EXPECT_EQ(tick.frames[2 * i + 1], Heard(c.channels == 1 ? left[i] : right[i], c.shift))
          << "frame " << i;
    }
  }
}

TEST_F(StreamerTest, AStopSilencesTheNextTickAndAStartPlaysFromTheBeginning) {
  const std::vector<int16_t> samples = fixtures::Saw(5000, 61);
  const std::string path = Write("saw.wav", samples);
  AudioFileStreamer streamer;
  ASSERT_TRUE(streamer.StartStreaming(path.c_str()));
  ASSERT_TRUE(Render(streamer, 1000).sound);
  // Only 1000 of the 5000 frames have played, so the silence that follows comes from the stop and
  // not from the end of the file.
  streamer.StopStreaming();
  EXPECT_FALSE(streamer.IsStreaming());
  EXPECT_FALSE(Render(streamer, 1000).sound);
  EXPECT_TRUE(trace_.Contains("[-D-] Streaming stopped"));

  // Started again while playing: from frame 0, not where it was.
  ASSERT_TRUE(streamer.StartStreaming(path.c_str()));
  ASSERT_TRUE(Render(streamer, 1000).sound);
  // There is no stop in between: a start on a playing streamer has to drop the old position by
  // itself.
  ASSERT_TRUE(streamer.StartStreaming(path.c_str()));
  Tick tick = Render(streamer, 10);
  EXPECT_EQ(tick.frames[0], Heard(samples[0], 1));
  // Index 18 is the left value of frame 9, the last of the ten.
  EXPECT_EQ(tick.frames[18], Heard(samples[9], 1));
}

TEST_F(StreamerTest, AFileRemovedWhileItPlaysPlaysToItsEnd) {
  const std::vector<int16_t> samples = fixtures::Saw(3000, 53);
  const std::string path = Write("gone.wav", samples);
  AudioFileStreamer streamer;
  ASSERT_TRUE(streamer.StartStreaming(path.c_str()));
  ASSERT_TRUE(Render(streamer, 1000).sound);
  // On POSIX systems this removes only the name; the data stays until the last open descriptor is
  // closed. A streamer that opened the path again for later blocks would fail the next ticks.
  ASSERT_EQ(unlink(path.c_str()), 0);
  // The open file stays readable: the user hears the whole of what was chosen.
  for (int block = 1; block < 3; block++) {
    Tick tick = Render(streamer, 1000);
    ASSERT_TRUE(tick.sound);
    EXPECT_EQ(tick.frames[0], Heard(samples[1000 * block], 1));
    // Index 1998 is the left value of frame 999, so both ends of the block are compared.
    EXPECT_EQ(tick.frames[1998], Heard(samples[1000 * block + 999], 1));
  }
  EXPECT_FALSE(streamer.IsStreaming());
  // Once released, the file cannot be started again: no sound and the reason.
  streamer.StopStreaming();
  std::string reason;
  EXPECT_FALSE(streamer.StartStreaming(path.c_str(), &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(Render(streamer, 1000).sound);
}

TEST_F(StreamerTest, AFileCutShortWhileItPlaysEndsInSilenceWhereItNowEnds) {
  // Long enough that the cut below falls beyond what the first tick has read. A streamer that
  // already held the later frames would play on past the new end.
  const std::vector<int16_t> samples = fixtures::Saw(20000, 53);
  const std::string path = Write("cut.wav", samples);
  AudioFileStreamer streamer;
  ASSERT_TRUE(streamer.StartStreaming(path.c_str()));
  ASSERT_TRUE(Render(streamer, 1000).sound);
  // 44 header bytes and 6500 frames are left.
  ASSERT_EQ(truncate(path.c_str(), 44 + 6500 * 2), 0);
  // These five ticks play frames 1000 to 5999, all of which are still in the file.
  for (int block = 1; block < 6; block++) {
    ASSERT_TRUE(Render(streamer, 1000).sound);
  }
  // Begins at frame 6000, so 500 frames remain and the other half must be silence, although the
  // header still announces 20000 frames.
  Tick tick = Render(streamer, 1000);
  ASSERT_TRUE(tick.sound);
  for (int i = 0; i < 1000; i++) {
    ASSERT_EQ(tick.frames[2 * i], i < 500 ? Heard(samples[6000 + i], 1) : 0) << "frame " << i;
  }
  EXPECT_FALSE(streamer.IsStreaming());
  EXPECT_FALSE(Render(streamer, 1000).sound);
  streamer.StopStreaming();
  // An early end is logged as an error with the frame reached and the announced length, unlike the
  // debug line of a normal end.
  EXPECT_TRUE(trace_.Contains("[*ERROR*] Streaming of " + path +
                              " ended early: the file ends at frame 6500 of 20000"));
}

TEST_F(StreamerTest, AFileTheReaderRefusesPlaysNothingAndSaysWhy) {
  // VELMORA_TEST_DATA has to be set: getenv returns null otherwise, and a std::string may not be
  // built from null.
  const std::string data = std::string(std::getenv("VELMORA_TEST_DATA")) + "/wav/";
  fixtures::WriteFile(folder_.Sub("text.wav"), {'h', 'e', 'l', 'l', 'o'});
  // Twelve bytes that pass as a RIFF/WAVE start with no chunk after them, so the refusal comes one
  // step later than for the text file.
  fixtures::WriteFile(folder_.Sub("header.wav"),
                      {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
  struct Case {
    std::string path;
    std::string reason; // the start of the reason given
  };
  const Case cases[] = {
      {data + "sox-ima-adpcm.wav", "Unsupported compression"},
      {data + "sox-ulaw.wav", "Unsupported compression"},
      {data + "sox.flac", "Bad RIFF format"},
      {folder_.Sub("text.wav"), "Bad RIFF format"},
      {folder_.Sub("header.wav"), "No fmt chunk"},
      {folder_.Sub("missing.wav"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    AudioFileStreamer streamer;
    std::string reason;
    EXPECT_FALSE(streamer.StartStreaming(c.path.c_str(), &reason));
    EXPECT_FALSE(reason.empty());
    // Only the start is compared, so the reader may add details after it.
    EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason);
    EXPECT_FALSE(streamer.IsStreaming());
    EXPECT_FALSE(Render(streamer, 400).sound);
    // The log must repeat the very reason the caller received.
    EXPECT_TRUE(trace_.Contains("[*ERROR*] Failed to open streaming of " + c.path + ": " + reason));
  }
}

} // namespace
