// Command line, mixdown sink, stop rule, refused places and summary of the headless renderer;
// main thread.
#include "RenderOptions.h"

#include "Foundation/NumberText.h"
#include "System/CommandLine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whole text a positive integer (no sign, no trailing characters).
bool ParseCount(const char* text, long& value) {
  if (text == nullptr || *text == '\0') {
    return false;
  }
  long result = 0;
  for (const char* c = text; *c != '\0'; c++) {
    // The size test runs before the multiplication, so the result cannot overflow even a 32-bit
    // long: 100000000 may still take one more digit, which makes 1000000009 the largest number
    // accepted. A text such as "0" or "000" passes here; the callers refuse it with their own
    // count < 1.
    if (*c < '0' || *c > '9' || result > 100000000L) {
      return false;
    }
    result = result * 10 + (*c - '0');
  }
  // Stored after the whole text has passed, so a refused text leaves the caller's value as it was.
  value = result;
  return true;
}

// Digits with at most one '.', read the same in every locale.
bool ParseSeconds(const char* text, double& value) {
  if (text == nullptr || *text == '\0') {
    return false;
  }
  int dots = 0;
  int digits = 0;
  for (const char* c = text; *c != '\0'; c++) {
    if (*c == '.') {
      dots++;
    } else if (*c < '0' || *c > '9') {
      return false;
    } else {
      digits++;
    }
  }
  // The digit count refuses a lone "." while ".5" and "5." pass. Signs, exponents and words such
  // as "nan" have already failed in the loop, so the callers need no test for them.
  if (dots > 1 || digits == 0) {
    return false;
  }
  value = NumberText::ToDouble(text);
  return true;
}

// Options with a short form use that letter as their value. The long-only ones start at 256, above
// every character code, so both kinds can share one switch.
enum OptionId {
  kOptOut = 'o',
  kOptSplit = 's',
  kOptLoops = 'l',
  kOptBits = 'b',
  kOptQuiet = 'q',
  kOptHelp = 'h',
  kOptSeconds = 256,
  kOptTicks,
  kOptTail,
  kOptStrict,
  kOptVersion,
};

// A new option needs its row here, its case in ParseRenderOptions and, when it has a short form,
// its letter in both copies of the string given to parser.Next. The row of zeros ends the table.
const option kOptions[] = {
    {"out", required_argument, nullptr, kOptOut},
    {"split", no_argument, nullptr, kOptSplit},
    {"loops", required_argument, nullptr, kOptLoops},
    {"seconds", required_argument, nullptr, kOptSeconds},
    {"ticks", required_argument, nullptr, kOptTicks},
    {"tail", required_argument, nullptr, kOptTail},
    {"bits", required_argument, nullptr, kOptBits},
    {"strict", no_argument, nullptr, kOptStrict},
    {"quiet", no_argument, nullptr, kOptQuiet},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

} // namespace

// The limits quoted in this text (1000 passes, 7200 and 600 seconds) are written out again in the
// checks of ParseRenderOptions, and the channel file names are built in main; change them
// together.
const char* RenderHelp() {
  return "Usage: mofu-render [OPTION]... PROJECT_FOLDER [KEY=VALUE]...\n"
         "Renders the song of a project folder to WAV files (44100 Hz, stereo) from row 00, as\n"
         "START in the song view plays it, as fast as the machine allows. KEY=VALUE arguments\n"
         "are configuration keys, as on the tracker's command line.\n"
         "\n"
         "  -o, --out=PATH      the mixdown file (default PROJECT_FOLDER/mixdown.wav); '-' writes\n"
         "                      it to standard output; with --split, the folder of the files\n"
         "  -s, --split         one file per channel: channel0.wav ... channel7.wav\n"
         "  -l, --loops=N       end after N passes of the song (default 1, at most 1000)\n"
         "      --seconds=S     exactly S seconds (at most 7200), the song looping as it plays\n"
         "      --ticks=N       exactly N ticks, the song looping as it plays\n"
         "      --tail=S        after the end, S more seconds (at most 600) in which no new note\n"
         "                      starts, so voices and the feedback line ring out (default 0)\n"
         "  -b, --bits=FORMAT   16 (default), 24, or 32f (32-bit float, not clipped)\n"
         "      --strict        render nothing when a sample of the folder fails to load\n"
         "  -q, --quiet         no progress line\n"
         "  -h, --help          this text\n"
         "      --version       the version\n"
         "\n"
         "Without --seconds or --ticks the render ends after the passes, at a STOP command,\n"
         "when no channel plays any more, or after two hours. A summary line says how long the\n"
         "render is and why it ended (on standard error when the WAV goes to standard output).\n"
         "Files are written under a temporary name and replace the targets only when complete;\n"
         "the project's save file and its samples folder are never written.\n"
         "\n"
         "Exit status: 0 rendered; 1 nothing rendered or a file could not be written (earlier\n"
         "files are left as they were); 2 bad command line; 3 rendered, but samples of the\n"
         "folder failed to load (each named on standard error); 128+N interrupted by signal N\n"
         "(130 for Ctrl-C), the files completed with what was rendered.\n";
}

// Values are checked one by one as they are read, combinations after the loop, so the order of the
// options on the command line does not matter. A false return can leave options partly filled.
bool ParseRenderOptions(int argc, char** argv, RenderOptions& options, int& exitCode) {
  CommandLine::Parser parser("mofu-render", argc, argv, kOptions, true);
  bool loopsGiven = false;
  // A repeated option overwrites the earlier one: --bits=16 --bits=24 gives 24.
  for (int option = parser.Next("o:sl:b:qh"); option != -1; option = parser.Next("o:sl:b:qh")) {
    const char* value = parser.Value();
    long count = 0;
    switch (option) {
    case kOptOut:
      // An empty path is how RenderOptions says that --out was not given, so it would silently
      // select the default place.
      if (*value == '\0') {
        exitCode = parser.Refuse("--out needs a path");
        return false;
      }
      options.out = value;
      break;
    case kOptSplit:
      options.split = true;
      break;
    case kOptLoops:
      if (!ParseCount(value, count) || count < 1 || count > 1000) {
        exitCode = parser.Refuse("--loops needs a number of passes from 1 to 1000");
        return false;
      }
      options.loops = static_cast<int>(count);
      // The default is also 1, so the value alone cannot show that --loops was typed; the check
      // against exact lengths below needs to know.
      loopsGiven = true;
      break;
    case kOptTicks:
      if (!ParseCount(value, count) || count < 1) {
        exitCode = parser.Refuse("--ticks needs a positive number of ticks");
        return false;
      }
      options.ticks = count;
      break;
    case kOptSeconds:
      // Zero has to be refused: HasExactLength takes anything from 0 up as a length that was
      // given, and negative as none.
      if (!ParseSeconds(value, options.seconds) || options.seconds <= 0.0 ||
          options.seconds > 7200.0) {
        exitCode = parser.Refuse("--seconds needs a duration in seconds, above 0 and at most 7200");
        return false;
      }
      break;
    case kOptTail:
      // Unlike --seconds, 0 is accepted: it equals the default and means no tail.
      if (!ParseSeconds(value, options.tail) || options.tail > 600.0) {
        exitCode = parser.Refuse("--tail needs a duration in seconds, from 0 to 600");
        return false;
      }
      break;
    case kOptBits:
      if (std::strcmp(value, "16") == 0) {
        options.format = WavFormat::kPcm16;
      } else if (std::strcmp(value, "24") == 0) {
        options.format = WavFormat::kPcm24;
      } else if (std::strcmp(value, "32f") == 0) {
        options.format = WavFormat::kFloat32;
      } else {
        exitCode = parser.Refuse("--bits takes 16, 24 or 32f");
        return false;
      }
      break;
    case kOptStrict:
      options.strict = true;
      break;
    case kOptQuiet:
      options.quiet = true;
      break;
    case kOptHelp:
      std::fputs(RenderHelp(), stdout);
      exitCode = CommandLine::kExitOk;
      return false;
    case kOptVersion:
      CommandLine::PrintVersion("mofu-render");
      exitCode = CommandLine::kExitOk;
      return false;
    default:
      exitCode = CommandLine::kExitUsage;
      return false;
    }
  }
  const std::vector<std::string> positionals = parser.Positionals();
  if (positionals.empty()) {
    exitCode = parser.Refuse("no project folder given");
    return false;
  }
  if (positionals.size() > 1) {
    exitCode = parser.Refuse("unexpected argument '" + positionals[1] +
                             "': only one project folder can be rendered at a time");
    return false;
  }
  options.folder = positionals[0];
  if (options.seconds >= 0.0 && options.ticks >= 0) {
    exitCode = parser.Refuse("--seconds and --ticks each give the length: choose one");
    return false;
  }
  // Tests the flag rather than options.loops, because --seconds=10 alone still has loops at its
  // default of 1.
  if (loopsGiven && options.HasExactLength()) {
    exitCode = parser.Refuse("--loops ends the song by its passes; it cannot be combined with "
                             "--seconds or --ticks");
    return false;
  }
  if (options.split && options.ToStandardOutput()) {
    exitCode = parser.Refuse("--split writes eight files; standard output takes one");
    return false;
  }
  std::vector<char*> keys = parser.KeyArguments();
  // Entry 0 is left out because main puts a program name of its own in front of these keys before
  // it hands them to the configuration.
  for (size_t i = 1; i < keys.size(); i++) {
    options.keys.push_back(keys[i]);
  }
  return true;
}

int64_t SecondsToFrames(double seconds) {
  // 1.5 s gives 66150 frames; 0.0001 s is 4.41 frames and gives 4.
  return std::llround(seconds * kRate);
}

const char* StopReasonText(StopReason reason) {
  switch (reason) {
  case StopReason::kEndOfSong:
    return "end of song";
  case StopReason::kStop:
    return "STOP command";
  case StopReason::kAllStopped:
    return "all channels stopped";
  case StopReason::kEmpty:
    return "empty song";
  case StopReason::kTickLimit:
    return "tick limit";
  case StopReason::kTimeLimit:
    return "time limit";
  case StopReason::kSafetyLimit:
    return "two-hour safety limit";
  // Shares its text with default, so a value outside the enumeration still yields a valid string.
  case StopReason::kInterrupted:
  default:
    return "interrupted";
  }
}

// Offers the place right behind the gathered frames. The tick is not counted as gathered until
// AddTick receives this same address. After a null, AddTick still takes the tick from wherever the
// caller has it.
int16_t* MixdownSink::TickBuffer(int frameCount) {
  if (discarding_ || writer_ == nullptr || frameCount <= 0 || frameCount > kBlockFrames) {
    return nullptr;
  }
  if (block_ == nullptr) {
    block_ = std::make_unique<int16_t[]>(2 * static_cast<size_t>(kBlockFrames));
  }
  // A tick is kept in one piece: with 65000 frames gathered, a tick of 1000 would end at 66000,
  // past 65536, so the 65000 are written first and the tick starts at 0. The address must be
  // worked out after this, since Flush resets blockFill_.
  if (blockFill_ + frameCount > kBlockFrames) {
    Flush();
  }
  return block_.get() + 2 * blockFill_;
}

void MixdownSink::AddTick(const int16_t* frames, int frameCount, bool clipped) {
  // After Discard a tick is neither measured nor counted, so the totals stay at what was kept.
  if (discarding_) {
    return;
  }
  // Compared before anything below moves blockFill_, which the address depends on.
  const bool inPlace = block_ != nullptr && frames == block_.get() + 2 * blockFill_;
  // Cuts the tick that crosses the limit: with a limit of 44100 and 43900 frames so far, a tick of
  // 882 keeps 200. Past the limit nothing is left, but the tick still counts in ticks_.
  frameCount =
      static_cast<int>(std::min<int64_t>(frameCount, std::max<int64_t>(0, frameLimit_ - frames_)));
  // The highest and the lowest sample.
  const int count = 2 * frameCount;
  // Starting both at 0 keeps the peak at 0 for a tick with no frames.
  int16_t highest = 0;
  int16_t lowest = 0;
  int i = 0;
#if defined(__SSE2__)
  __m128i highs = _mm_setzero_si128();
  __m128i lows = _mm_setzero_si128();
  // Eight samples, four stereo frames, at a time. A tick of 882 frames has 1764 samples: 220
  // rounds cover 1760 and the loop below takes the last 4. Without SSE2 that loop does them all.
  for (; i + 8 <= count; i += 8) {
    // The unaligned load is needed because frames may start at any sample of the block or in the
    // caller's own memory.
    const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + i));
    highs = _mm_max_epi16(highs, values);
    lows = _mm_min_epi16(lows, values);
  }
  int16_t highLanes[8];
  int16_t lowLanes[8];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(highLanes), highs);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lowLanes), lows);
  highest = *std::max_element(highLanes, highLanes + 8);
  lowest = *std::min_element(lowLanes, lowLanes + 8);
#endif
  for (; i < count; i++) {
    highest = std::max(highest, frames[i]);
    lowest = std::min(lowest, frames[i]);
  }
  // Widened to int before the sign changes, because 32768, the negation of the lowest sample, does
  // not fit in 16 bits.
  peak_ = std::max(peak_, std::max(static_cast<int>(highest), -static_cast<int>(lowest)));
  // Without a writer the sink still measures and counts; main relies on this for --split, for the
  // wider formats and for the first pass in FindEnd.
  if (writer_ != nullptr && frameCount > 0) {
    if (inPlace) {
      blockFill_ += frameCount;
    } else {
      // Earlier ticks may still wait in the block and must reach the file before this one.
      Flush();
      writer_->AddFrames(frames, frameCount);
    }
  }
  frames_ += frameCount;
  ticks_++;
  if (clipped) {
    clippedTicks_++;
  }
}

void MixdownSink::Discard() {
  // The gathered ticks came before the end of the song and belong in the file. Nothing turns
  // discarding off again.
  Flush();
  discarding_ = true;
}

void MixdownSink::Flush() {
  if (writer_ != nullptr && blockFill_ > 0) {
    writer_->AddFrames(block_.get(), blockFill_);
  }
  // Reset even without a writer; a second call then writes nothing. The block itself is kept for
  // the next tick.
  blockFill_ = 0;
}

bool PassesComplete(const ChannelPass (&channels)[SONG_CHANNEL_COUNT], int passes) {
  for (const ChannelPass& channel : channels) {
    // For two passes, playing channels with 2 and 3 loops beside a stopped one are complete; one
    // playing channel with 1 loop is enough to go on.
    if (channel.playing && channel.loops < passes) {
      return false;
    }
  }
  return true;
}

namespace {

// The real path of a name that may not exist yet: its folder resolved, its own name kept
// unless it is a link (then the link's target). Empty when the folder does not exist.
std::string Resolve(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) {
    return resolved;
  }
  const size_t slash = path.rfind('/');
  // A bare name lies in the current folder. For "/new.wav" the part before the slash is empty, so
  // the root is named outright.
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (realpath(folder.c_str(), resolved) == nullptr) {
    return std::string();
  }
  std::string result = resolved;
  // The root already ends in a slash; another would give "//new.wav", which matches no resolved
  // path.
  if (result != "/") {
    result += '/';
  }
  return result + name;
}

bool Inside(const std::string& path, const std::string& folder) {
  // The slash test keeps "/p/samples2" from counting as inside "/p/samples". An empty folder is
  // one that Resolve could not find, and nothing is inside it.
  return !folder.empty() && (path == folder || (path.size() > folder.size() &&
                                                path.compare(0, folder.size(), folder) == 0 &&
                                                path[folder.size()] == '/'));
}

} // namespace

std::string RefuseProjectFile(const std::string& projectFolder, const std::string& target,
                              bool folderTarget) {
  const std::string place = Resolve(target);
  // A target whose folder does not exist gets no refusal here; main tests with IsOpen whether the
  // files it names by path could be created.
  if (place.empty()) {
    return std::string();
  }
  // Both sides of the comparison must be resolved, since the samples folder or the save file may
  // itself be reached through a link.
  const std::string samples = Resolve(projectFolder + "/samples");
  const std::string saveFile = Resolve(projectFolder + "/mofusav.dat");
  if (Inside(place, samples)) {
    return target + " is inside the project's samples folder";
  }
  // A --split target is a folder, so it is not compared with the save file. The project folder
  // itself passes, being the parent of samples and not inside it.
  if (!folderTarget && place == saveFile) {
    return target + " is the project's save file";
  }
  return std::string();
}

std::string FormatDuration(int64_t frames) {
  const double seconds = static_cast<double>(frames) / kRate;
  // The cast drops the fraction: 2756250 frames are 62.5 s, so 1 minute with 2.5 s left, printed
  // "1:02.500". There is no hour field; two hours read "120:00.000".
  const long minutes = static_cast<long>(seconds / 60.0);
  const double rest = seconds - 60.0 * static_cast<double>(minutes);
  char text[32];
  // The width of 6 includes the point and the three decimals, which pads the seconds to two
  // digits.
  std::snprintf(text, sizeof(text), "%ld:%06.3f", minutes, rest);
  return text;
}

std::string FormatSummary(int64_t frames, long ticks, int peak, long clippedTicks,
                          double wallSeconds) {
  const double seconds = static_cast<double>(frames) / kRate;
  char level[32];
  // The logarithm of 0 is minus infinity, so silence gets a word instead of a level.
  if (peak <= 0) {
    std::snprintf(level, sizeof(level), "silent");
  } else {
    // Relative to 32768, the largest peak the sink reports: that prints 0.0, and 16384 prints
    // -6.0.
    std::snprintf(level, sizeof(level), "peak %.1f dBFS", 20.0 * std::log10(peak / 32768.0));
  }
  char speed[48];
  // Guards the division when no time was measured. 62.5 s rendered in 0.5 s reads "125.0x real
  // time".
  if (wallSeconds > 0.0) {
    std::snprintf(speed, sizeof(speed), "%.1fx real time", seconds / wallSeconds);
  } else {
    std::snprintf(speed, sizeof(speed), "instant");
  }
  char line[256];
  std::snprintf(line, sizeof(line), "duration %s, %ld ticks, %s, %ld clipped tick%s, %s",
                FormatDuration(frames).c_str(), ticks, level, clippedTicks,
                clippedTicks == 1 ? "" : "s", speed);
  return line;
}
