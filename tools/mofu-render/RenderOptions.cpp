// Command line, mixdown sink, stop rule and summary of the headless renderer; main thread.
#include "RenderOptions.h"

#include "Audio/WavFileWriter.h"
#include "Foundation/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Whole text a positive integer (no sign, no trailing characters).
bool ParseCount(const char* text, long& value) {
  if (text == nullptr || *text == '\0') {
    return false;
  }
  long result = 0;
  for (const char* c = text; *c != '\0'; c++) {
    if (*c < '0' || *c > '9' || result > 100000000L) {
      return false;
    }
    result = result * 10 + (*c - '0');
  }
  value = result;
  return true;
}

bool ParseSeconds(const char* text, double& value) {
  if (text == nullptr || *text == '\0') {
    return false;
  }
  int dots = 0;
  for (const char* c = text; *c != '\0'; c++) {
    if (*c == '.') {
      dots++;
    } else if (*c < '0' || *c > '9') {
      return false;
    }
  }
  if (dots > 1) {
    return false;
  }
  value = NumberText::ToDouble(text);
  return value > 0.0 && value <= 86400.0;
}

} // namespace

const char* RenderUsage() {
  return "usage: mofu-render PROJECT_FOLDER [--split] [--out PATH] [--loops N] [--seconds S]"
         " [--ticks N] [--quiet]";
}

bool ParseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error) {
  for (int i = 1; i < argc; i++) {
    const std::string argument = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (argument == "--split") {
      options.split = true;
    } else if (argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "--out") {
      if (value == nullptr || *value == '\0') {
        error = "--out needs a path";
        return false;
      }
      options.out = value;
      i++;
    } else if (argument == "--loops") {
      long loops = 0;
      if (!ParseCount(value, loops) || loops < 1 || loops > 1000) {
        error = "--loops needs a number of passes from 1 to 1000";
        return false;
      }
      options.loops = static_cast<int>(loops);
      i++;
    } else if (argument == "--ticks") {
      long ticks = 0;
      if (!ParseCount(value, ticks) || ticks < 1) {
        error = "--ticks needs a positive number of ticks";
        return false;
      }
      options.ticks = ticks;
      i++;
    } else if (argument == "--seconds") {
      double seconds = 0.0;
      if (!ParseSeconds(value, seconds)) {
        error = "--seconds needs a duration in seconds, above 0 and at most 86400";
        return false;
      }
      options.seconds = seconds;
      i++;
    } else if (!argument.empty() && argument[0] == '-') {
      error = "unknown option " + argument;
      return false;
    } else if (options.folder.empty()) {
      options.folder = argument;
    } else {
      error = "only one project folder can be rendered at a time";
      return false;
    }
  }
  if (options.folder.empty()) {
    error = "no project folder given";
    return false;
  }
  return true;
}

int16_t* MixdownSink::TickBuffer(int frameCount) {
  if (discarding_ || writer_ == nullptr || frameCount <= 0 || frameCount > kBlockFrames) {
    return nullptr;
  }
  if (block_ == nullptr) {
    block_ = std::make_unique<int16_t[]>(2 * static_cast<size_t>(kBlockFrames));
  }
  if (blockFill_ + frameCount > kBlockFrames) {
    Flush();
  }
  return block_.get() + 2 * blockFill_;
}

void MixdownSink::AddTick(const int16_t* frames, int frameCount, bool clipped) {
  if (discarding_) {
    return;
  }
  // The highest and the lowest sample, taken in blocks of a fixed length, which the compiler
  // turns into vector instructions.
  const int count = 2 * frameCount;
  int16_t highest = 0;
  int16_t lowest = 0;
  int i = 0;
  for (; i + 64 <= count; i += 64) {
    for (int j = 0; j < 64; j++) {
      highest = std::max(highest, frames[i + j]);
      lowest = std::min(lowest, frames[i + j]);
    }
  }
  for (; i < count; i++) {
    highest = std::max(highest, frames[i]);
    lowest = std::min(lowest, frames[i]);
  }
  peak_ = std::max(peak_, std::max(static_cast<int>(highest), -static_cast<int>(lowest)));
  if (writer_ != nullptr && frameCount > 0) {
    if (block_ != nullptr && frames == block_.get() + 2 * blockFill_) {
      blockFill_ += frameCount;
    } else {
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
  Flush();
  discarding_ = true;
}

void MixdownSink::Flush() {
  if (writer_ != nullptr && blockFill_ > 0) {
    writer_->AddFrames(block_.get(), blockFill_);
  }
  blockFill_ = 0;
}

bool PassesComplete(const ChannelPass (&channels)[SONG_CHANNEL_COUNT], int passes) {
  for (const ChannelPass& channel : channels) {
    if (channel.playing && channel.loops < passes) {
      return false;
    }
  }
  return true;
}

std::string FormatSummary(int64_t frames, long ticks, int peak, long clippedTicks,
                          double wallSeconds) {
  const double seconds = static_cast<double>(frames) / 44100.0;
  const long minutes = static_cast<long>(seconds / 60.0);
  const double rest = seconds - 60.0 * static_cast<double>(minutes);
  char level[32];
  if (peak <= 0) {
    std::snprintf(level, sizeof(level), "silent");
  } else {
    std::snprintf(level, sizeof(level), "peak %.1f dBFS", 20.0 * std::log10(peak / 32768.0));
  }
  char speed[48];
  if (wallSeconds > 0.0) {
    std::snprintf(speed, sizeof(speed), "%.1fx real time", seconds / wallSeconds);
  } else {
    std::snprintf(speed, sizeof(speed), "instant");
  }
  char line[256];
  std::snprintf(line, sizeof(line), "duration %ld:%06.3f, %ld ticks, %s, %ld clipped tick%s, %s",
                minutes, rest, ticks, level, clippedTicks, clippedTicks == 1 ? "" : "s", speed);
  return line;
}
