// The command line of the headless renderer, and the pieces of a render that do not need the
// player: the sink that writes the mixdown and measures its level, the stop rule, the output
// places it refuses, and the summary line. Main thread (the renderer has no other).
#pragma once

#include "Audio/TickSink.h"
#include "Audio/WavFileWriter.h"
#include "Model/Song/SongLimits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Exit statuses beyond the shared ones (0 rendered, 1 failed, 2 bad command line).
constexpr int kExitSamplesFailed = 3; // rendered, but samples of the folder did not load
constexpr int kExitSignalBase = 128;  // interrupted by signal N: 128 + N, files completed

constexpr int kRate = 44100;
// Two hours: a song that neither stops nor loops would otherwise render forever.
constexpr int64_t kSafetyFrames = 2LL * 3600 * kRate;

struct RenderOptions {
  std::string folder;
  // Output file (mixdown), "-" for standard output, or folder (--split); empty: the project
  // folder.
  std::string out;
  bool split = false;
  // Passes of the song; a pass ends when every playing channel has looped its block.
  int loops = 1;
  // Exact lengths; negative when not given. At most one of them.
  double seconds = -1.0;
  long ticks = -1;
  // Seconds rendered after the end with the sequencer held.
  double tail = 0.0;
  WavFormat format = WavFormat::kPcm16;
  bool strict = false;
  bool quiet = false;
  // Configuration keys given as KEY=value.
  std::vector<std::string> keys;

  bool ToStandardOutput() const { return out == "-"; }
  bool HasExactLength() const { return seconds >= 0.0 || ticks >= 0; }
};

// Parses argv. False when the program ends at once with exitCode: 0 after --help or
// --version (written to standard output), 2 after a refused command line (its message on
// standard error).
bool ParseRenderOptions(int argc, char** argv, RenderOptions& options, int& exitCode);
const char* RenderHelp();

// Frames of S seconds: the nearest whole frame.
int64_t SecondsToFrames(double seconds);

// Why a render wrote what it wrote.
enum class StopReason {
  kEndOfSong,   // every playing channel has looped its block the given number of times
  kStop,        // a STOP command stopped the player
  kAllStopped,  // the player runs but no channel plays any more
  kEmpty,       // nothing plays from the first tick on
  kTickLimit,   // --ticks
  kTimeLimit,   // --seconds
  kSafetyLimit, // two hours of song
  kInterrupted, // SIGINT or SIGTERM
};
const char* StopReasonText(StopReason reason);

// Writes the mixdown (when given a writer), tracks the peak sample and the ticks that clipped.
// While discarding, ticks are counted as dropped and not written. Ticks that the output
// converts straight into TickBuffer are gathered and written in large blocks (fewer, larger
// writes cost the system much less); ticks handed in from elsewhere are written at once.
// Whatever is gathered is written when the block is full, by Discard and by Flush. Frames
// beyond the frame limit are neither written nor counted.
class MixdownSink : public I_TickSink {
public:
  explicit MixdownSink(WavFileWriter* writer) : writer_(writer) {}
  void AddTick(const int16_t* frames, int frameCount, bool clipped) override;
  int16_t* TickBuffer(int frameCount) override;

  void Discard();
  // Writes the gathered ticks; call it before the writer closes.
  void Flush();
  void SetFrameLimit(int64_t frames) { frameLimit_ = frames; }
  int64_t GetFrames() const { return frames_; }
  long GetTicks() const { return ticks_; }
  long GetClippedTicks() const { return clippedTicks_; }
  // Largest absolute sample, 0..32768.
  int GetPeak() const { return peak_; }

  // Frames gathered before they are written: a second of sound.
  static constexpr int kBlockFrames = 65536;

private:
  WavFileWriter* writer_;
  bool discarding_ = false;
  int64_t frames_ = 0;
  int64_t frameLimit_ = INT64_MAX;
  long ticks_ = 0;
  long clippedTicks_ = 0;
  int peak_ = 0;
  // Interleaved 16-bit frames not yet written; allocated on the first TickBuffer.
  std::unique_ptr<int16_t[]> block_;
  int blockFill_ = 0; // frames
};

// What the stop rule needs to know of one channel after the player's tick.
struct ChannelPass {
  bool playing;
  int loops;
};

// True when the song has been played `passes` times: no channel plays any more, or every
// channel that still plays has looped its block at least `passes` times.
bool PassesComplete(const ChannelPass (&channels)[SONG_CHANNEL_COUNT], int passes);

// Empty when the render may write `target`; otherwise why not. A render never writes the
// project's save file nor anything inside its samples folder, whatever path (a link, "..",
// another spelling) leads there. `folderTarget`: the target is the folder of --split.
std::string RefuseProjectFile(const std::string& projectFolder, const std::string& target,
                              bool folderTarget);

// "duration 1:02.500, 3000 ticks, peak -0.3 dBFS, 0 clipped ticks, 812.4x real time"
std::string FormatSummary(int64_t frames, long ticks, int peak, long clippedTicks,
                          double wallSeconds);
// m:ss.sss
std::string FormatDuration(int64_t frames);
