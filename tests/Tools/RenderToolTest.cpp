// mofu-render run as a musician runs it, on small project folders written in code: why a
// render ends and what it says, exact lengths, the tail, the file formats, standard output,
// samples that fail to load, the project's own files, interrupts, and full file systems.
#include "Model/Persistency/PersistencyService.h"
#include "ProjectFixtures.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

using namespace tooltest;

namespace {

const std::string kRender = MOFU_RENDER_TOOL;

// Frames per tick at the fixtures' tempo 125: 110250 / 125.
constexpr int kTickFrames = 882;
// One pass of the fixture song: one phrase of 16 steps of 6 ticks.
constexpr int kPassTicks = 96;

enum class Variant { kPlain, kStop, kEmpty, kBadSample };

// Channel 0 holds a quiet looped tone from the first step (it rings as long as it is let),
// channel 1 a loud short click on the first step only, so a click later in a render is a new
// note. Song row 00 only: each channel loops it.
void MakeProject(const std::string& folder, Variant variant) {
  std::vector<fixtures::SampleFile> samples = {
      {"a_tone.wav", fixtures::Sine(4400, 100, 6000), 1, 44100, 16},
      {"b_click.wav", fixtures::Square(600, 20, 30000), 1, 44100, 16},
  };
  ASSERT_TRUE(fixtures::WriteProjectFolder(folder, samples));
  if (variant == Variant::kBadSample) {
    ASSERT_TRUE(fixtures::WriteFile(folder + "/samples/c_broken.wav", {'R', 'I', 'F', 'F'}));
  }
  fixtures::InstallServices();
  std::unique_ptr<Project> project = fixtures::OpenProject(folder);
  ASSERT_NE(project, nullptr);
  fixtures::SongWriter song(*project);
  song.ProjectParam("tempo", 125);
  song.Param(0, "loopmode", "loop").Param(0, "feedback mix", 0x40);
  song.Param(1, "loopmode", "none");
  if (variant != Variant::kEmpty) {
    song.Cell(0, 0, 0).ChainRow(0, 0, 0).Step(0, 0, 60, 0);
    song.Cell(0, 1, 1).ChainRow(1, 0, 1).Step(1, 0, 60, 1);
  }
  if (variant == Variant::kStop) {
    song.Command(0, 8, 0, "STOP", 0);
  }
  ASSERT_FALSE(PersistencyService::GetInstance()->Save().Failed());
  fixtures::CloseProject(project);
}

struct Wav {
  bool valid = false;
  uint16_t tag = 0;
  uint16_t bits = 0;
  uint32_t riffLength = 0;
  uint32_t dataLength = 0;
  size_t dataOffset = 0;
  std::string bytes;
  size_t Frames() const { return (bytes.size() - dataOffset) / (bits / 8 * 2); }
  int16_t Sample16(size_t i) const {
    int16_t value;
    std::memcpy(&value, bytes.data() + dataOffset + 2 * i, 2);
    return value;
  }
  // Largest absolute 16-bit sample over frames [from, to).
  int Peak(size_t from, size_t to) const {
    int peak = 0;
    for (size_t i = 2 * from; i < 2 * std::min(to, Frames()); i++) {
      peak = std::max(peak, std::abs(static_cast<int>(Sample16(i))));
    }
    return peak;
  }
};

uint32_t Get32(const std::string& bytes, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The file as the renderer writes it: "fmt " at 12, then "data" (after "fact" for floats).
Wav ReadWav(const std::string& bytes) {
  Wav wav;
  wav.bytes = bytes;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) {
    return wav;
  }
  wav.riffLength = Get32(bytes, 4);
  wav.tag = static_cast<uint16_t>(Get32(bytes, 20) & 0xFFFF);
  wav.bits = static_cast<uint16_t>(Get32(bytes, 34) & 0xFFFF);
  wav.dataOffset = wav.tag == 3 ? 58 : 44;
  wav.dataLength = Get32(bytes, wav.dataOffset - 4);
  wav.valid = bytes.compare(wav.dataOffset - 8, 4, "data") == 0;
  return wav;
}

// A complete file: its lengths say what it holds.
void ExpectComplete(const Wav& wav) {
  ASSERT_TRUE(wav.valid);
  EXPECT_EQ(wav.riffLength, wav.bytes.size() - 8);
  EXPECT_EQ(wav.dataLength, wav.bytes.size() - wav.dataOffset);
}

class RenderTool : public ::testing::Test {
protected:
  std::string Project(Variant variant = Variant::kPlain) {
    const std::string folder = dir_.Sub("mofu_song" + std::to_string(projects_++));
    MakeProject(folder, variant);
    return folder;
  }
  std::string Sub(const std::string& name) const { return dir_.Sub(name); }
  ToolResult Render(std::vector<std::string> arguments, const ToolOptions& options = {}) {
    return RunTool(kRender, arguments, options);
  }
  fixtures::TempFolder dir_{"velmora-render"};
  int projects_ = 0;
};

// The summary's last part, after "; ended: ".
std::string Ending(const ToolResult& run) {
  const std::string line = run.FirstOut();
  const size_t at = line.find("; ended: ");
  return at == std::string::npos ? line : line.substr(at + 9);
}

TEST_F(RenderTool, TheSummarySaysWhyTheRenderEnded) {
  const std::string plain = Project();
  const std::string stop = Project(Variant::kStop);
  const std::string empty = Project(Variant::kEmpty);
  struct Case {
    std::string folder;
    std::vector<std::string> options;
    std::string ending;
    size_t frames;
    std::string warning; // the first line on standard error, if any
  } cases[] = {
      {plain, {}, "end of song after 1 pass", kPassTicks * kTickFrames, ""},
      {plain, {"--loops", "3"}, "end of song after 3 passes", 3 * kPassTicks * kTickFrames, ""},
      {stop, {}, "STOP command", 48 * kTickFrames, ""},
      {plain, {"--ticks=50"}, "tick limit (50 ticks)", 50 * kTickFrames, ""},
      {plain, {"--seconds", "1.5"}, "time limit (1.500 s)", 66150, ""},
      {stop,
       {"--seconds=3"},
       "time limit (3.000 s); the song stopped at 0:00.960 (STOP command)",
       132300,
       ""},
      {empty,
       {},
       "empty song",
       0,
       "mofu-render: warning: the song is empty: nothing plays from row 00"},
      {empty,
       {"--ticks", "10"},
       "tick limit (10 ticks)",
       10 * kTickFrames,
       "mofu-render: warning: the song is empty: nothing plays from row 00"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.push_back(c.folder);
    arguments.push_back("--out=" + Sub("out.wav"));
    SCOPED_TRACE(c.ending);
    const ToolResult run = Render(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Ending(run), c.ending);
    EXPECT_EQ(run.FirstOut().rfind("duration ", 0), 0u) << run.out;
    EXPECT_EQ(run.FirstErr(), c.warning);
    const Wav wav = ReadWav(ReadFile(Sub("out.wav")));
    ExpectComplete(wav);
    EXPECT_EQ(wav.Frames(), c.frames);
  }
}

// --seconds and --ticks give exactly their length at any tempo, cutting inside a tick, and
// the song loops as it plays: the render starts with the frames of a plain render.
TEST_F(RenderTool, ExactLengthsLoopTheSong) {
  const std::string folder = Project();
  ASSERT_EQ(Render({folder, "-o", Sub("pass.wav")}).status, 0);
  const Wav pass = ReadWav(ReadFile(Sub("pass.wav")));
  const int click = pass.Peak(0, 600);
  ASSERT_GT(click, 3 * pass.Peak(600, pass.Frames()));
  struct Case {
    std::vector<std::string> options;
    size_t frames;
  } cases[] = {
      {{"--seconds", "0.0001"}, 4},
      {{"--seconds", "2.3456789"}, 103444},
      {{"--seconds", "5"}, 220500},
      {{"--ticks", "1"}, kTickFrames},
      {{"--ticks", "250"}, 250 * kTickFrames},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {folder, "--out", Sub("exact.wav")});
    ASSERT_EQ(Render(arguments).status, 0);
    const Wav wav = ReadWav(ReadFile(Sub("exact.wav")));
    ExpectComplete(wav);
    EXPECT_EQ(wav.Frames(), c.frames) << c.options[1];
    const size_t common = std::min(wav.Frames(), pass.Frames());
    EXPECT_EQ(wav.bytes.compare(44, common * 4, pass.bytes, 44, common * 4), 0) << c.options[1];
    if (wav.Frames() > pass.Frames()) {
      // The second pass starts with the click again.
      EXPECT_EQ(wav.Peak(pass.Frames(), pass.Frames() + 600), click);
    }
  }
}

// After the end the tail holds the sequencer: the tone rings on, no new note starts, and the
// render before the tail is the render without it.
TEST_F(RenderTool, TheTailLetsVoicesRingWithoutNewNotes) {
  const std::string folder = Project();
  ASSERT_EQ(Render({folder, "-o", Sub("plain.wav")}).status, 0);
  ASSERT_EQ(Render({folder, "-o", Sub("twice.wav"), "--loops", "2"}).status, 0);
  const Wav plain = ReadWav(ReadFile(Sub("plain.wav")));
  const Wav twice = ReadWav(ReadFile(Sub("twice.wav")));
  const size_t pass = plain.Frames();
  ASSERT_EQ(pass, static_cast<size_t>(kPassTicks * kTickFrames));
  const int click = plain.Peak(0, 600);
  const int tone = plain.Peak(pass / 2, pass);
  ASSERT_GT(click, 3 * tone);
  // Without a tail the next pass would start with the click.
  EXPECT_GT(twice.Peak(pass, pass + 600), click / 2);

  struct Case {
    std::vector<std::string> options;
    size_t song; // frames before the tail
    size_t tail;
    std::string ending;
  } cases[] = {
      {{"--tail", "1.25"}, pass, 55125, "end of song after 1 pass, then a 1.250 s tail"},
      {{"--tail=0.5", "--ticks", "96"}, pass, 22050, "tick limit (96 ticks), then a 0.500 s tail"},
      {{"--tail", "0.5", "--seconds", "1.0001"},
       44104,
       22050,
       "time limit (1.000 s), then a 0.500 s tail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {folder, "--out", Sub("tail.wav")});
    const ToolResult run = Render(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Ending(run), c.ending);
    const Wav tail = ReadWav(ReadFile(Sub("tail.wav")));
    ExpectComplete(tail);
    EXPECT_EQ(tail.Frames(), c.song + c.tail);
    // The song part is the render without a tail.
    EXPECT_EQ(tail.bytes.compare(44, c.song * 4, twice.bytes, 44, c.song * 4), 0);
    // The tone rings through the whole tail, and no click comes back.
    EXPECT_GT(tail.Peak(tail.Frames() - 4410, tail.Frames()), tone / 2);
    EXPECT_LT(tail.Peak(c.song, tail.Frames()), click / 2);
  }
}

TEST_F(RenderTool, WiderFormatsHoldTheSixteenBitRender) {
  const std::string folder = Project();
  ASSERT_EQ(Render({folder, "-o", Sub("16.wav")}).status, 0);
  ASSERT_EQ(Render({folder, "-o", Sub("24.wav"), "--bits", "24"}).status, 0);
  ASSERT_EQ(Render({folder, "-o", Sub("32.wav"), "--bits=32f"}).status, 0);
  const Wav sixteen = ReadWav(ReadFile(Sub("16.wav")));
  const Wav wide = ReadWav(ReadFile(Sub("24.wav")));
  const Wav floats = ReadWav(ReadFile(Sub("32.wav")));
  ExpectComplete(wide);
  ExpectComplete(floats);
  EXPECT_EQ(wide.bits, 24);
  EXPECT_EQ(floats.tag, 3);
  EXPECT_EQ(floats.bits, 32);
  ASSERT_EQ(wide.Frames(), sixteen.Frames());
  ASSERT_EQ(floats.Frames(), sixteen.Frames());
  for (size_t i = 0; i < 2 * sixteen.Frames(); i++) {
    const auto* p = reinterpret_cast<const unsigned char*>(wide.bytes.data() + 44 + 3 * i);
    const int32_t value = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (p[2] << 24)) >> 8;
    ASSERT_EQ(value >> 8, sixteen.Sample16(i)) << i;
    float sample;
    std::memcpy(&sample, floats.bytes.data() + 58 + 4 * i, 4);
    ASSERT_NEAR(sample * 32768.0f, sixteen.Sample16(i) + 0.5f, 0.5f) << i;
  }
}

TEST_F(RenderTool, StandardOutputTakesTheWavAndStandardErrorTheWords) {
  const std::string folder = Project();
  ASSERT_EQ(Render({folder, "-o", Sub("file.wav"), "--ticks", "40"}).status, 0);
  const std::string expected = ReadFile(Sub("file.wav"));

  // Standard output on a file: the header is completed.
  ToolOptions toFile;
  toFile.stdoutFile = Sub("redirected.wav");
  const ToolResult redirected = Render({folder, "--out", "-", "--ticks", "40"}, toFile);
  EXPECT_EQ(redirected.status, 0) << redirected.err;
  EXPECT_EQ(ReadFile(Sub("redirected.wav")), expected);
  EXPECT_EQ(Ending(ToolResult{0, redirected.err, ""}), "tick limit (40 ticks)");

  // On a pipe the lengths say "unknown" and the samples are the same.
  const ToolResult piped = Render({folder, "--out", "-", "--ticks", "40"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  ASSERT_EQ(piped.out.size(), expected.size());
  EXPECT_EQ(Get32(piped.out, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Get32(piped.out, 40), 0xFFFFFFFFu);
  EXPECT_EQ(piped.out.compare(44, std::string::npos, expected, 44, std::string::npos), 0);
  EXPECT_EQ(piped.FirstErr().rfind("duration 0:00.800, 40 ticks", 0), 0u) << piped.err;
}

TEST_F(RenderTool, SamplesThatFailToLoadAreNamedAndChangeTheExitStatus) {
  const std::string folder = Project(Variant::kBadSample);
  const ToolResult run = Render({folder, "-o", Sub("mix.wav")});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.FirstErr(), "mofu-render: sample c_broken.wav did not load: WAV header cut short");
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  ExpectComplete(ReadWav(ReadFile(Sub("mix.wav"))));

  const ToolResult strict = Render({folder, "-o", Sub("strict.wav"), "--strict"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.FirstErr(), run.FirstErr());
  EXPECT_NE(strict.err.find("mofu-render: nothing rendered: 1 sample did not load (--strict)"),
            std::string::npos)
      << strict.err;
  EXPECT_EQ(strict.out, "");
  EXPECT_EQ(LargestFileStartingWith(Sub("strict.wav")), -1);
}

// However the path is spelled, a render never writes the save file or into the samples.
TEST_F(RenderTool, TheProjectsOwnFilesAreRefused) {
  const std::string folder = Project();
  ASSERT_EQ(symlink((folder + "/mofusav.dat").c_str(), Sub("link.wav").c_str()), 0);
  const std::string before = Snapshot(folder);
  struct Case {
    std::vector<std::string> options;
    std::string reason;
  } cases[] = {
      {{"--out", folder + "/mofusav.dat"}, "is the project's save file"},
      {{"--out", folder + "/samples/../mofusav.dat"}, "is the project's save file"},
      {{"--out", Sub("link.wav")}, "is the project's save file"},
      {{"--out", folder + "/samples/a_tone.wav"}, "is inside the project's samples folder"},
      {{"--out", folder + "/samples/new.wav"}, "is inside the project's samples folder"},
      {{"--split", "--out", folder + "/samples"}, "is inside the project's samples folder"},
      {{"--split", "--out", folder + "/samples/"}, "is inside the project's samples folder"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.push_back(folder);
    const ToolResult run = Render(arguments);
    SCOPED_TRACE(c.options.back());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.FirstErr().rfind("mofu-render: refusing to write there: ", 0), 0u) << run.err;
    EXPECT_NE(run.FirstErr().find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(folder), before);
  }
  // The project folder itself is the default place of the files.
  EXPECT_EQ(Render({folder}).status, 0);
  EXPECT_EQ(Render({folder, "--split"}).status, 0);
  EXPECT_TRUE(FileExists(folder + "/mixdown.wav"));
  EXPECT_TRUE(FileExists(folder + "/channel7.wav"));
}

TEST_F(RenderTool, AnInterruptedRenderCompletesWhatItWrote) {
  const std::string folder = Project();
  ToolOptions options;
  options.signal = SIGINT;
  options.signalWhenFile = Sub("long.wav.");
  options.signalWhenSize = 1 << 20;
  const ToolResult run = Render({folder, "-o", Sub("long.wav"), "--seconds", "7200"}, options);
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(Ending(run), "interrupted");
  EXPECT_NE(run.err.find("mofu-render: interrupted by SIGINT after "), std::string::npos)
      << run.err;
  const Wav wav = ReadWav(ReadFile(Sub("long.wav")));
  ExpectComplete(wav);
  EXPECT_GE(wav.Frames(), static_cast<size_t>(1 << 18) - 11);
  EXPECT_LT(wav.Frames(), static_cast<size_t>(7200 * 44100));
  EXPECT_EQ(LargestFileStartingWith(Sub("long.wav.")), -1);

  // Stopped while the end of a tailed render is still being looked for: nothing was rendered,
  // so an earlier file stays.
  ASSERT_TRUE(fixtures::WriteFile(Sub("kept.wav"), {'o', 'l', 'd'}));
  options.signal = SIGTERM;
  options.signalWhenFile = Sub("kept.wav.");
  options.signalWhenSize = 0;
  const ToolResult early =
      Render({folder, "-o", Sub("kept.wav"), "--loops", "1000", "--tail", "1"}, options);
  EXPECT_EQ(early.status, 143);
  EXPECT_EQ(early.FirstErr(), "mofu-render: interrupted by SIGTERM before anything was written");
  EXPECT_EQ(ReadFile(Sub("kept.wav")), "old");
  EXPECT_EQ(LargestFileStartingWith(Sub("kept.wav.")), -1);
}

// A render that cannot be written completely fails and keeps what was there. Needs small file
// systems of its own: tmpfs mounts made by the test, which only root may make.
TEST_F(RenderTool, AFullFileSystemFailsTheRenderAndKeepsEarlierFiles) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "mounting a small tmpfs needs root; the full file system cases did not run";
  }
  const std::string folder = Project();
  struct Case {
    const char* size;
    std::vector<std::string> options;
    bool toStandardOutput;
  } cases[] = {
      {"256k", {"--out", "mixdown.wav", "--seconds", "60"}, false},
      {"256k", {"--out", "mixdown.wav", "--seconds", "60", "--bits", "32f"}, false},
      {"256k", {"--out", "mixdown.wav", "--seconds", "60", "--bits", "24"}, false},
      {"256k", {"--split", "--out", ".", "--seconds", "60"}, false},
      // Eight one-tick files stay in their buffers until they close: the closes must fail.
      {"16k", {"--split", "--out", ".", "--ticks", "1"}, false},
      {"16k", {"--out", "mixdown.wav", "--ticks", "3", "--bits", "32f"}, false},
      // On standard output the header never claims more than was written.
      {"256k", {"--out", "-", "--seconds", "60"}, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string mount = Sub("full" + std::to_string(index++));
    ASSERT_TRUE(fixtures::MakeFolder(mount));
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, (std::string("size=") + c.size).c_str()) != 0) {
      GTEST_SKIP() << "tmpfs could not be mounted here (" << std::strerror(errno)
                   << "); the full file system cases did not run";
    }
    struct Unmount {
      std::string path;
      ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{mount};
    ASSERT_TRUE(fixtures::WriteFile(mount + "/mixdown.wav", {'g', 'o', 'o', 'd'}));
    ASSERT_TRUE(fixtures::WriteFile(mount + "/channel3.wav", {'g', 'o', 'o', 'd'}));
    std::vector<std::string> arguments;
    for (const std::string& option : c.options) {
      arguments.push_back(option == "."             ? mount
                          : option == "mixdown.wav" ? mount + "/" + option
                                                    : option);
    }
    arguments.push_back(folder);
    SCOPED_TRACE(std::string(c.size) + " " + arguments[0] + " " + arguments[1]);
    const std::string before = Snapshot(mount);
    ToolOptions options;
    if (c.toStandardOutput) {
      options.stdoutFile = mount + "/piped.wav";
    }
    const ToolResult run = Render(arguments, options);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("mofu-render: the output could not be written completely"),
              std::string::npos)
        << run.err;
    if (c.toStandardOutput) {
      const std::string partial = ReadFile(mount + "/piped.wav");
      ASSERT_GE(partial.size(), 44u);
      EXPECT_EQ(Get32(partial, 4), 0u);
      EXPECT_EQ(Get32(partial, 40), 0u);
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(Snapshot(mount), before);
    }
  }
}

} // namespace
