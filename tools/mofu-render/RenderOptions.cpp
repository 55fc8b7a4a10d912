// Command line, mixdown sink, stop rule and summary of the headless renderer; main thread.
#include "RenderOptions.h"

#include "Audio/WavFileWriter.h"
#include "Foundation/NumberText.h"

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

void MixdownSink::AddTick(const int16_t* frames, int frameCount, bool clipped) {
  if (discarding_) {
    return;
  }
  for (int i = 0; i < 2 * frameCount; i++) {
    const int magnitude = std::abs(static_cast<int>(frames[i]));
    if (magnitude > peak_) {
      peak_ = magnitude;
    }
  }
  if (writer_ != nullptr) {
    writer_->AddFrames(frames, frameCount);
  }
  frames_ += frameCount;
  ticks_++;
  if (clipped) {
    clippedTicks_++;
  }
}

bool PassesComplete(const ChannelPass (&channels)[8], int passes) {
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
