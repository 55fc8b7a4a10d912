// The test facility of the program: a script of timed keypad events and screen captures that
// the event loop plays when the configuration key "SCRIPT" names a script file. One step per
// line, "time action [argument]":
//
//   # open with A, hold RIGHT for 0.7 s, capture the screen and quit
//   0     press A
//   +120  release A
//   500   press RIGHT
//   +700  release RIGHT
//   +50   capture out/screen
//   +0    quit
//
// time: milliseconds since the loop started, or "+n", n after the previous step; times never
// go back. action: "press" or "release" with a console key (A, B, LEFT, RIGHT, UP, DOWN,
// LSHOULDER, RSHOULDER, START, VOLINC, VOLDEC; the key's configured source is pressed) or a
// controller source path ("key:0:space", "but:0:3"); "capture" with a file name without
// extension, writing name.txt (the text grid) and name.png (the picture); "stall" with a
// number of milliseconds stops the program for that long, as a loaded machine would, while
// the script's clock stays where it is; "quit" closes the window as the user would (which
// asks first when there are unsaved changes); "end" ends the program as SIGTERM does (unsaved
// changes go to the recovery file, nothing is asked). The end of the script ends the program
// that way too. '#' starts a comment.
//
// The times are those of the session's own clock: it moves only from step to step, and the
// key repeats, blinks and timeouts of the program read it, so the screens a script captures
// do not depend on how fast the machine ran it. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TestScript {
public:
  enum Action { PRESS, RELEASE, CAPTURE, STALL, QUIT, END };

  struct Step {
    int32_t time;
    Action action;
    std::string argument;
    int line;
    // Of a stall.
    int32_t milliseconds = 0;
  };

  // Replaces the steps; false with a message naming the line when the text is not a script.
  bool Parse(const std::string& text, std::string& error);
  // Reads the file (an aliased path) and parses it.
  bool Load(const char* path, std::string& error);

  const std::vector<Step>& GetSteps() const { return steps_; }
  bool IsDone() const { return next_ >= steps_.size(); }
  const Step& Current() const { return steps_[next_]; }
  void Advance() { next_++; }

private:
  std::vector<Step> steps_;
  size_t next_ = 0;
};
