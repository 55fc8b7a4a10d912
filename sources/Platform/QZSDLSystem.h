// The system object of the console and the program's life cycle: Boot installs the platform
// objects and reads the configuration, MainLoop runs the event loop, Shutdown releases what
// needs releasing. The clock and the memory functions are the POSIX system's; the quit
// request goes to the SDL event loop. Main thread.
#pragma once

#include "Platform/Posix/UnixSystem.h"
#include "System/FileSystem/FileSystem.h"

#include <cstdint>

class EventManager;

class QZSDLSystem : public UnixSystem {
public:
  // Exit statuses of the program beyond 0 (done), 1 (could not start) and 2 (command line).
  static constexpr int kExitScriptFailed = 3;

  void PostQuitMessage() override;

  // False when SDL could not be initialised; the reason is on standard error and in the log.
  static bool Boot(int argc, char** argv);
  // Runs the event loop until the program quits; the program's exit status: 0, or
  // kExitScriptFailed when a scripted session went wrong.
  static int MainLoop();
  static void Shutdown();

  // The console keys at start-up: A "left ctrl" and B "left alt" (swapped when "INVERT" is
  // "YES"), START "return", L "tab", R "backspace" and the arrow keys.
  static void MapDefaultKeys(EventManager& events);

  // Set by the event loop's owner; true once a quit was asked for.
  static bool QuitRequested() { return quitRequested_; }

private:
  static inline EventManager* eventManager_ = nullptr;
  static inline I_File* batteryFile_ = nullptr;
  static inline bool quitRequested_ = false;
};
