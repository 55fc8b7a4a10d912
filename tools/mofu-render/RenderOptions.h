// The command line of the headless renderer, and the pieces of a render that do not need the
// player: the sink that writes the mixdown and measures its level, the stop rule, and the
// summary line. Main thread (the renderer has no other).
#pragma once

#include "Audio/TickSink.h"
#include "Model/Song/SongLimits.h"

#include <cstdint>
#include <memory>
#include <string>

class WavFileWriter;

struct RenderOptions {
  std::string folder;
  // Output file (mixdown) or folder (--split); empty: the project folder.
  std::string out;
  bool split = false;
  // Passes of the song; a pass ends when every playing channel has looped its block.
  int loops = 1;
  // Hard limits; negative when not given.
  double seconds = -1.0;
  long ticks = -1;
  bool quiet = false;
};

// Parses argv; on failure returns false with the message for the user in error.
bool ParseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error);
const char* RenderUsage();

// Writes the mixdown (when given a writer), tracks the peak sample and the ticks that clipped.
// While discarding, ticks are counted as dropped and not written. Ticks that the output
// converts straight into TickBuffer are gathered and written in large blocks (fewer, larger
// writes cost the system much less); ticks handed in from elsewhere are written at once.
// Whatever is gathered is written when the block is full, by Discard and by Flush.
class MixdownSink : public I_TickSink {
public:
  explicit MixdownSink(WavFileWriter* writer) : writer_(writer) {}
  void AddTick(const int16_t* frames, int frameCount, bool clipped) override;
  int16_t* TickBuffer(int frameCount) override;

  void Discard();
  // Writes the gathered ticks; call it before the writer closes.
  void Flush();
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

// "duration 1:02.500, 3000 ticks, peak -0.3 dBFS, 0 clipped ticks, 812.4x real time"
std::string FormatSummary(int64_t frames, long ticks, int peak, long clippedTicks,
                          double wallSeconds);
