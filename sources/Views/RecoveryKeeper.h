// Keeps the recovery file of the open project: while the project has unsaved changes, the
// project as it is goes to "mofusav-recovery.dat" (ProjectFiles) at most every 30 seconds,
// at once when the battery is low (5 % or less, as the system object reads it) and when the
// program is told to end (SIGTERM, SIGHUP); once the project is back to what was saved, the
// file goes. The window checks after every key event, and once a second on its timer.
//
// Writing never holds the mixing lock: the save file is built on the main thread, where
// every edit happens, from values the render thread only ever writes as whole words, so the
// audio goes on while the file is written.
//
// Main thread.
#pragma once

#include <cstdint>

class ProjectJournal;

class RecoveryKeeper {
public:
  static constexpr int32_t kPeriod = 30000; // milliseconds
  static constexpr int kLowBattery = 5;     // percent

  // recovered: the project was restored from the recovery file, which already holds it.
  RecoveryKeeper(ProjectJournal& journal, bool recovered);
  RecoveryKeeper(const RecoveryKeeper&) = delete;
  RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

  // Writes the recovery file when the project has changes it does not hold and the last
  // write is 30 s old (or there was none, or the battery is low); removes it when there are
  // no unsaved changes.
  void Check();
  // Writes at once when there are unsaved changes the file does not hold.
  void WriteNow();
  // A clean close or save: the file goes.
  void Discard();

  int GetWriteCount() const { return writes_; }

private:
  void Write();

  ProjectJournal& journal_;
  // The recovery file exists and holds the project at this revision.
  bool written_ = false;
  uint64_t writtenRevision_ = 0;
  // A write was tried in this session, the last one at lastWrite_ (milliseconds).
  bool attempted_ = false;
  int32_t lastWrite_ = 0;
  int writes_ = 0;
};
