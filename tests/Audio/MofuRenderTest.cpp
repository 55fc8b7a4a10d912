/*
 * Checks the parts of the command-line renderer without rendering a song: option parsing, the rule
 * that ends a song after a number of passes, the sink that gathers ticks into a WAV file, and the
 * summary line. The sink tests follow one path: a tick is filled in the sink's own block or passed
 * from elsewhere, AddTick counts it, and the samples reach the writer when the block fills, on a
 * flush or on a discard. The writer is closed last, and only then is the file read under its final
 * name. Files live in a scoped file system, so each sink test starts from its own.
 */
#include "Audio/WavFileWriter.h"
#include "System/FileSystem/Path.h"
#include "RenderOptions.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace audiotest;

namespace {

// Parses a command line; the message of a refused one is its first line on standard error.
bool Parse(std::vector<std::string> words, RenderOptions& options, std::string& error,
           int* exitCode = nullptr) {
  // The pointers refer to the strings in words, which is taken by value and so can be modified by
  // the parser. They are valid only until this function returns.
  std::vector<char*> argv;
  static char program[] = "mofu-render";
  argv.push_back(program);
  for (std::string& w : words) {
    argv.push_back(&w[0]);
  }
  // Starts from a value that is not the expected exit code, so a parser that refuses a line
  // without setting the code is noticed.
  int code = -1;
  testing::internal::CaptureStderr();
  const bool run = ParseRenderOptions(static_cast<int>(argv.size()), argv.data(), options, code);
  const std::string err = testing::internal::GetCapturedStderr();
  // Without a line break, find returns npos and the whole text is kept; when nothing was printed
  // the error is empty.
  error = err.substr(0, err.find('\n'));
  if (exitCode != nullptr) {
    *exitCode = code;
  }
  return run;
}

TEST(MofuRenderOptions, AcceptedCommandLines) {
  RenderOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"song", "--split", "--out", "/tmp/x", "--ticks=400", "--tail", "1.5",
                     "--bits=24", "--strict", "-q", "LEGACYDOWNSAMPLING=YES"},
                    options, error))
      << error;
  EXPECT_EQ(options.folder, "song");
  EXPECT_TRUE(options.split);
  EXPECT_EQ(options.out, "/tmp/x");
  EXPECT_EQ(options.ticks, 400);
  EXPECT_DOUBLE_EQ(options.tail, 1.5);
  EXPECT_EQ(options.format, WavFormat::kPcm24);
  EXPECT_TRUE(options.strict);
  EXPECT_TRUE(options.quiet);
  // A word of the form KEY=VALUE without dashes is collected as a configuration key and is not
  // taken for a second project folder.
  EXPECT_EQ(options.keys, std::vector<std::string>{"LEGACYDOWNSAMPLING=YES"});

  // Options after the folder, the short forms, "--opt=value" and "--opt value" alike.
  RenderOptions other;
  ASSERT_TRUE(Parse({"folder", "-l", "3", "-o-", "--bits", "32f"}, other, error)) << error;
  // Here "-o-" carries its value in the same word: the path is "-", which stands for standard
  // output.
  EXPECT_EQ(other.loops, 3);
  EXPECT_TRUE(other.ToStandardOutput());
  EXPECT_EQ(other.format, WavFormat::kFloat32);

  RenderOptions timed;
  ASSERT_TRUE(Parse({"--seconds=12.5", "folder"}, timed, error)) << error;
  EXPECT_DOUBLE_EQ(timed.seconds, 12.5);
  // 12.5 seconds at 44100 frames a second are 551250 frames.
  EXPECT_EQ(SecondsToFrames(timed.seconds), 551250);

  RenderOptions defaults;
  ASSERT_TRUE(Parse({"folder"}, defaults, error));
  EXPECT_EQ(defaults.loops, 1);
  // A negative length means that the option was not given. It cannot clash with user input, as the
  // parser refuses zero seconds and negative ticks.
  EXPECT_LT(defaults.seconds, 0);
  EXPECT_LT(defaults.ticks, 0);
  EXPECT_EQ(defaults.tail, 0.0);
  EXPECT_EQ(defaults.format, WavFormat::kPcm16);
  EXPECT_FALSE(defaults.split);
  EXPECT_FALSE(defaults.strict);
}

// The numeric cases sit at or just beyond the limits: 0 loops, 0 and 7200.5 seconds, a tail of
// 601. Others are text that a lenient number parser would accept in part, such as "1,5", which
// must not be read as 1. The last three combine options that are valid alone but contradict each
// other.
TEST(MofuRenderOptions, RejectedCommandLinesSayWhy) {
  struct Case {
    std::vector<std::string> words;
    const char* error;
  } cases[] = {
      {{}, "mofu-render: no project folder given"},
      {{"a", "b"},
       "mofu-render: unexpected argument 'b': only one project folder can be rendered at a time"},
      {{"a", "--loops", "0"}, "mofu-render: --loops needs a number of passes from 1 to 1000"},
      {{"a", "--loops=x"}, "mofu-render: --loops needs a number of passes from 1 to 1000"},
      {{"a", "--ticks"}, "mofu-render: option '--ticks' needs a value"},
      {{"a", "--ticks", "-5"}, "mofu-render: --ticks needs a positive number of ticks"},
      {{"a", "--seconds", "1,5"},
       "mofu-render: --seconds needs a duration in seconds, above 0 and at most 7200"},
      {{"a", "--seconds", "0"},
       "mofu-render: --seconds needs a duration in seconds, above 0 and at most 7200"},
      {{"a", "--seconds", "7200.5"},
       "mofu-render: --seconds needs a duration in seconds, above 0 and at most 7200"},
      {{"a", "--tail", "."}, "mofu-render: --tail needs a duration in seconds, from 0 to 600"},
      {{"a", "--tail", "601"}, "mofu-render: --tail needs a duration in seconds, from 0 to 600"},
      {{"a", "--bits", "8"}, "mofu-render: --bits takes 16, 24 or 32f"},
      {{"a", "--out="}, "mofu-render: --out needs a path"},
      {{"a", "--fast"}, "mofu-render: unknown option '--fast'"},
      {{"a", "-x"}, "mofu-render: unknown option '-x'"},
      {{"a", "--split=yes"}, "mofu-render: option '--split' takes no value"},
      {{"a", "--seconds", "3", "--ticks", "9"},
       "mofu-render: --seconds and --ticks each give the length: choose one"},
      {{"a", "--loops", "2", "--ticks", "9"},
       "mofu-render: --loops ends the song by its passes; it cannot be combined with --seconds "
       "or --ticks"},
      {{"a", "--split", "--out", "-"},
       "mofu-render: --split writes eight files; standard output takes one"},
  };
  for (const Case& c : cases) {
    RenderOptions options;
    std::string error;
    int code = -1;
    EXPECT_FALSE(Parse(c.words, options, error, &code));
    EXPECT_EQ(error, c.error);
    // Every refusal gives exit code 2, whatever its cause.
    EXPECT_EQ(code, 2) << c.error;
  }
}

TEST(MofuRenderStopRule, APassEndsWhenEveryPlayingChannelHasLooped) {
  // All channels start as not playing, and the rule is then met at once. A caller must therefore
  // have the song running before it asks.
  ChannelPass channels[8] = {};
  EXPECT_TRUE(PassesComplete(channels, 1)); // nothing plays
  channels[0] = {true, 0};
  channels[3] = {true, 1};
  // Channel 3 has looped once but channel 0 has not, so the slowest playing channel decides. Once
  // both stand at 1, one pass is complete and two are not.
  EXPECT_FALSE(PassesComplete(channels, 1));
  channels[0].loops = 1;
  EXPECT_TRUE(PassesComplete(channels, 1));
  EXPECT_FALSE(PassesComplete(channels, 2));
  channels[0].loops = 2;
  channels[3] = {false, 1}; // stopped channels no longer count
  EXPECT_TRUE(PassesComplete(channels, 2));
}

TEST(MofuRenderSink, PeakClipsAndDiscardedTicks) {
  ScopedFileSystem files;
  WavFileWriter writer(Path("/out/mix.wav"));
  MixdownSink sink(&writer);
  const int16_t quiet[4] = {100, -200, 50, 0};
  // The magnitude of -32768 is 32768, one more than a 16-bit sample can hold, so the peak has to
  // be kept in a wider type.
  const int16_t loud[4] = {-32768, 32767, 0, 0};
  sink.AddTick(quiet, 2, false);
  EXPECT_EQ(sink.GetPeak(), 200);
  sink.AddTick(loud, 2, true);
  EXPECT_EQ(sink.GetPeak(), 32768);
  sink.Discard();
  // This tick is marked as clipped but comes after the discard, so it must change none of the
  // counts: two ticks, four frames and one clipped tick remain, and the file holds 4 * 4 = 16
  // bytes of samples.
  sink.AddTick(quiet, 2, true);
  EXPECT_EQ(sink.GetTicks(), 2);
  EXPECT_EQ(sink.GetFrames(), 4);
  EXPECT_EQ(sink.GetClippedTicks(), 1);
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(files.fs.files["/out/mix.wav"].size(), 44u + 16);
}

TEST(MofuRenderSink, TicksConvertedInPlaceAreWrittenInOrderInLargeBlocks) {
  ScopedFileSystem files;
  WavFileWriter writer(Path("/out/mix.wav"));
  MixdownSink sink(&writer);
  // The file grows under its temporary name until it is complete.
  const std::string& file = files.fs.files["/out/mix.wav.tmp"];
  std::vector<int16_t> expected;
  // Fills a tick the way the output does: into the sink's block, then hands it over.
  auto inPlace = [&](int frames, int16_t base) {
    // The pointer handed to AddTick is the one TickBuffer just returned, so the samples are
    // already in their place in the block. Each TickBuffer call is followed by its AddTick before
    // the next one is asked for.
    int16_t* target = sink.TickBuffer(frames);
    ASSERT_NE(target, nullptr);
    for (int i = 0; i < 2 * frames; i++) {
      target[i] = static_cast<int16_t>(base + i);
      expected.push_back(target[i]);
    }
    sink.AddTick(target, frames, false);
  };
  inPlace(3, 10);
  inPlace(5, -300);
  // Gathered, not yet written.
  EXPECT_EQ(file.size(), 44u);
  // A tick from elsewhere writes what was gathered first, then itself.
  const int16_t direct[2] = {7, -7};
  sink.AddTick(direct, 1, true);
  expected.insert(expected.end(), direct, direct + 2);
  // The 3 + 5 gathered frames and the direct one make 9 frames of 4 bytes. Writing the direct tick
  // first would give the same size, so the order is checked by the full comparison at the end.
  EXPECT_EQ(file.size(), 44u + 9 * 4);
  // Enough ticks to fill the block more than once; a full block is written before the next.
  const int tick = 919;
  // The division rounds down, and the extra tick brings the total above two full blocks whatever
  // the block size is. A tick of 919 frames need not divide the block evenly, which also tests the
  // end of a block.
  for (int t = 0; t < 2 * MixdownSink::kBlockFrames / tick + 1; t++) {
    inPlace(tick, static_cast<int16_t>(t * 3));
  }
  EXPECT_GT(file.size(), 44u + 4u * MixdownSink::kBlockFrames);
  int peak = 0;
  for (int16_t sample : expected) {
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  // Read before the flush: the peak must already include samples that are gathered but not yet
  // written.
  EXPECT_EQ(sink.GetPeak(), peak);
  sink.Flush();
  EXPECT_EQ(sink.GetFrames(), static_cast<int64_t>(expected.size() / 2));
  EXPECT_EQ(sink.GetClippedTicks(), 1);
  // Discarding writes what was gathered and takes nothing more.
  inPlace(4, 1000);
  // The four frames just gathered still belong to the file and are in the expected samples. The
  // direct tick added afterwards is not, so the sizes would differ if the sink took it.
  sink.Discard();
  EXPECT_EQ(sink.TickBuffer(4), nullptr);
  sink.AddTick(direct, 1, false);
  EXPECT_TRUE(writer.Close());
  const std::string& done = files.fs.files["/out/mix.wav"];
  ASSERT_EQ(done.size(), 44u + expected.size() * 2);
  // Reading the bytes as int16_t relies on a little-endian host, since WAV stores its samples in
  // that order.
  const int16_t* samples = reinterpret_cast<const int16_t*>(done.data() + 44);
  EXPECT_EQ(std::vector<int16_t>(samples, samples + expected.size()), expected);
}

TEST(MofuRenderSink, FramesBeyondTheLimitAreNeitherWrittenNorCounted) {
  ScopedFileSystem files;
  WavFileWriter writer(Path("/out/mix.wav"));
  MixdownSink sink(&writer);
  sink.SetFrameLimit(5);
  int16_t* target = sink.TickBuffer(3);
  ASSERT_NE(target, nullptr);
  std::fill(target, target + 6, int16_t{100});
  sink.AddTick(target, 3, false);
  // Two frames remain below the limit, but the sink still hands out room for the whole tick of
  // three, because the output converts complete ticks. AddTick then cuts it: 3 + 2 = 5 frames are
  // kept.
  target = sink.TickBuffer(3);
  std::fill(target, target + 4, int16_t{200});
  std::fill(target + 4, target + 6, int16_t{-30000}); // past the limit
  sink.AddTick(target, 3, false);
  EXPECT_EQ(sink.GetFrames(), 5);
  // The frame past the limit holds -30000, so a peak taken over the whole tick would be 30000
  // instead of 200.
  EXPECT_EQ(sink.GetPeak(), 200);
  sink.Flush();
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(files.fs.files["/out/mix.wav"].size(), 44u + 5 * 4);
}

TEST(MofuRenderSummary, OneLine) {
  // The arguments give 62.5 seconds of audio made in 0.5 seconds, hence 125 times real time. A
  // peak of 32768 is full scale, 0 dBFS.
  EXPECT_EQ(FormatSummary(44100 * 62 + 22050, 3000, 32768, 0, 0.5),
            "duration 1:02.500, 3000 ticks, peak 0.0 dBFS, 0 clipped ticks, 125.0x real time");
  // Half of full scale is 20 * log10(0.5), about -6.02 dB, shown with one decimal. A count of one
  // takes the singular "tick".
  EXPECT_EQ(FormatSummary(44100, 48, 16384, 1, 0.01),
            "duration 0:01.000, 48 ticks, peak -6.0 dBFS, 1 clipped tick, 100.0x real time");
  // A zero peak has no logarithm and a zero time cannot divide, so words replace both numbers.
  EXPECT_EQ(FormatSummary(0, 0, 0, 0, 0.0),
            "duration 0:00.000, 0 ticks, silent, 0 clipped ticks, instant");
}

} // namespace
