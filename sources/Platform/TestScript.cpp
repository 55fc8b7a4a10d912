/*
 * Turns script text into a list of timed steps, line by line, and gives up at the first line that
 * breaks a rule. Load fetches the text and hands it to Parse, which empties the list and rewinds
 * the play position before reading. Steps before a bad line stay in the list, so a caller must go
 * by the result.
 */
#include "Platform/TestScript.h"

#include "Controls/EventManager.h"
#include "System/FileSystem/FileSystem.h"
#include "System/FileSystem/Path.h"

#include <sstream>

namespace {

// Nine digits at most keep the number itself within int32_t. After a step at 500, "+120" gives 620
// and "620" gives the same. An empty text or a lone "+" is refused, and time is written only on
// success.
bool ReadTime(const std::string& text, int32_t previous, int32_t& time) {
  size_t start = text[0] == '+' ? 1 : 0;
  if (start == text.size() || text.size() - start > 9) {
    return false;
  }
  int32_t value = 0;
  for (size_t i = start; i < text.size(); i++) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
    value = value * 10 + (text[i] - '0');
  }
  time = start == 1 ? previous + value : value;
  return true;
}

} // namespace

bool TestScript::Parse(const std::string& text, std::string& error) {
  steps_.clear();
  next_ = 0;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  int32_t previous = 0;
  while (std::getline(lines, line)) {
    number++;
    // The cut is made at the first '#' wherever it stands, so an argument can't contain one.
    size_t hash = line.find('#');
    if (hash != std::string::npos) {
      line.erase(hash);
    }
    std::istringstream words(line);
    std::string timeText, action, argument, extra;
    // Blank and comment lines are skipped after being counted, so the messages name the line as an
    // editor shows it.
    if (!(words >> timeText)) {
      continue;
    }
    // Words the line lacks stay empty, which the checks below test for.
    words >> action >> argument >> extra;
    std::string where = "line " + std::to_string(number) + ": ";
    Step step{0, PRESS, argument, number, 0};
    if (!ReadTime(timeText, previous, step.time)) {
      error = where + "bad time \"" + timeText + "\"";
      return false;
    }
    // An equal time passes, so several steps can share one moment.
    if (step.time < previous) {
      error = where + "time goes back";
      return false;
    }
    if (action == "press" || action == "release") {
      step.action = action == "press" ? PRESS : RELEASE;
      if (EventManager::KeyByShortName(argument) < 0 &&
          argument.find(':') == std::string::npos) {
        error = where + "no console key or source path \"" + argument + "\"";
        return false;
      }
    } else if (action == "capture") {
      step.action = CAPTURE;
      if (argument.empty()) {
        error = where + "capture needs a file name";
        return false;
      }
    } else if (action == "stall") {
      step.action = STALL;
      int32_t milliseconds = 0;
      // A number of milliseconds, as the times are written (without the "+").
      if (argument.empty() || argument[0] == '+' || !ReadTime(argument, 0, milliseconds)) {
        error = where + "stall needs a number of milliseconds";
        return false;
      }
      step.milliseconds = milliseconds;
    } else if (action == "quit" || action == "end") {
      step.action = action == "quit" ? QUIT : END;
      if (!argument.empty()) {
        error = where + action + " takes no argument";
        return false;
      }
    } else {
      error = where + "unknown action \"" + action + "\"";
      return false;
    }
    if (!extra.empty()) {
      error = where + "unexpected \"" + extra + "\"";
      return false;
    }
    previous = step.time;
    steps_.push_back(step);
  }
  return true;
}

// When the read fails Parse is not reached, and the steps held so far stay as they were.
bool TestScript::Load(const char* path, std::string& error) {
  Path resolved(path);
  std::string text;
  std::string reason;
  // A script is a few lines; anything larger is not one. The file system opens regular
  // files only, so a FIFO given as the script fails here instead of blocking the start.
  if (!FileSystemService::ReadFile(resolved.GetPath().c_str(), 1 << 20, text, &reason)) {
    error = std::string("cannot read ") + path + " (" + reason + ")";
    return false;
  }
  return Parse(text, error);
}
