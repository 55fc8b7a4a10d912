// The event record that input dispatch hands to the window, and the interface through which
// it reaches the window. Kept here, below the user interface, so that the event dispatcher
// can hold the window without depending on it.
#pragma once

#include <cstdint>

// WINDOW_TERMINATE: the program is told to end (SIGTERM, SIGHUP, SIGINT); it keeps unsaved
// changes in the recovery file and quits without asking.
enum WindowEventType : int32_t {
  KEY_RELEASED = 8,
  KEY_PRESSED = 9,
  WINDOW_QUIT = 11,
  WINDOW_TERMINATE = 12
};

struct WindowEvent {
  int32_t type = 0;
  // Position; 0 for key events.
  int32_t x = 0;
  int32_t y = 0;
  // Key index (ConsoleKey): 0 LEFT, 1 DOWN, 2 RIGHT, 3 UP, 4 L, 5 B, 6 A, 7 R, 8 START.
  int32_t button = 0;
  // System clock, milliseconds.
  int32_t time = 0;
  // 0 in every event the program builds.
  int32_t modifiers = 0;
};

class I_WindowEventTarget {
public:
  virtual ~I_WindowEventTarget() = default;
  // Called on the main thread, for key changes and for key repeat alike.
  virtual void DispatchEvent(WindowEvent& event) = 0;
};
