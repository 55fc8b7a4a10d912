// The files an open project keeps beside its save file "mofusav.dat": the save history, the
// previous saves kept as "history/mofusav-<date>-<time>.dat" (the newest 16, named by the
// time each was written), and the recovery file "mofusav-recovery.dat", the project as it
// was last seen with unsaved changes, in the save file's own format. Paths go through the
// alias "project". Main thread.
#pragma once

#include "System/Console/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ProjectFiles {

constexpr const char* kSaveFile = "project:mofusav.dat";
constexpr const char* kRecoveryFile = "project:mofusav-recovery.dat";
constexpr const char* kHistoryFolder = "project:history";
constexpr int kHistoryKept = 16;

// A save kept in the history.
struct SavedVersion {
  std::string path; // resolved
  std::string name; // "mofusav-20261221-140252.dat"
  std::string date; // "2026-12-21 14:02:52", from the name
};

// Saves the project ("Save Song"): the previous save file, when there is one, is first kept
// in the history (the oldest beyond 16 are deleted), then the project is saved in place and
// the recovery file removed. When the save fails, the previous file stays as it was and the
// history loses the copy just made.
Result SaveSong();

// The saves in the history, newest first.
std::vector<SavedVersion> ListHistory();

// Writes the project to the recovery file, atomically (a temporary file renamed over it).
Result WriteRecovery();
// There is a recovery file newer than the save file (or there is no save file).
bool RecoveryIsNewer();
void RemoveRecovery();
// Moves the recovery file into the history as a saved version named by its time (the
// oldest beyond 16 go); false when it could not be moved, and it is then left where it was.
bool KeepRecoveryAside();

// A recovery file that cannot be read moves into the history as
// "damaged-recovery-YYYYMMDD-HHMMSS.dat", which is neither offered nor listed.
void SetDamagedRecoveryAside();

// "mofusav-YYYYMMDD-HHMMSS.dat" of a time in nanoseconds since 1970, in local time.
std::string HistoryName(int64_t nanoseconds);

} // namespace ProjectFiles
