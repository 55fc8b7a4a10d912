/*
 * Keeps earlier saves and a recovery file beside the project's save file, using file names as the
 * only index. SaveSong copies the old save into the history, has the persistence service write the
 * new one, then trims the history and removes the recovery file. Names carry the file's
 * modification time, so that time must be read before the file is replaced. IsHistoryName decides
 * what belongs to the history, both for listing and for trimming; a damaged recovery file gets
 * another prefix and so stays out of both.
 */
#include "Model/Project/ProjectFiles.h"

#include "Model/Persistency/PersistencyService.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Dir.h"
#include "System/FileSystem/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr const char* kPrefix = "mofusav-";
constexpr const char* kSuffix = ".dat";
// "mofusav-" + 8 digits + "-" + 6 digits + ".dat".
constexpr size_t kNameLength = 8 + 8 + 1 + 6 + 4;

bool IsHistoryName(const std::string& name) {
  // The length is tested first, which makes the fixed positions below valid, here and in
  // ListHistory. In "mofusav-20261221-140252.dat" the second dash is at 16, with digits at 8 to 15
  // and 17 to 22.
  if (name.size() != kNameLength || name.compare(0, 8, kPrefix) != 0 ||
      name.compare(kNameLength - 4, 4, kSuffix) != 0 || name[16] != '-') {
    return false;
  }
  for (size_t i = 8; i < kNameLength - 4; i++) {
    if (i != 16 && !std::isdigit(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  return true;
}

std::string Resolved(const char* aliased) { return Path(aliased).GetPath(); }

// The history's file names, oldest first.
std::vector<std::string> HistoryNames() {
  std::vector<std::string> names;
  FileSystem* fs = FileSystem::GetInstance();
  const std::string folder = Resolved(ProjectFiles::kHistoryFolder);
  if (fs == nullptr || fs->GetFileType(folder.c_str()) != FT_DIR) {
    return names;
  }
  std::unique_ptr<I_Dir> dir(fs->OpenDir(folder.c_str()));
  if (!dir) {
    return names;
  }
  dir->GetContent("*");
  for (auto* node = dir->Head(); node != nullptr; node = node->next) {
    const std::string name = node->item->GetName();
    if (IsHistoryName(name) && fs->GetFileType(node->item->GetPath().c_str()) == FT_FILE) {
      names.push_back(name);
    }
  }
  // The fields have fixed widths and run from year to second, so text order follows the local
  // times the names spell.
  std::sort(names.begin(), names.end());
  return names;
}

void Roll() {
  std::vector<std::string> names = HistoryNames();
  const std::string folder = Resolved(ProjectFiles::kHistoryFolder);
  // Written as a sum because names.size() - 16 would wrap around for a short history. With 18
  // names, 0 and 1 are deleted; with 16 or fewer, none.
  for (size_t i = 0; i + ProjectFiles::kHistoryKept < names.size(); i++) {
    FileSystem::GetInstance()->Delete((folder + "/" + names[i]).c_str());
    Trace::Log("HISTORY", "Dropped %s", names[i].c_str());
  }
}

// made: whether the folder was made here (so that a save that fails takes it back).
bool MakeHistoryFolder(bool* made = nullptr) {
  FileSystem* fs = FileSystem::GetInstance();
  const std::string folder = Resolved(ProjectFiles::kHistoryFolder);
  if (made != nullptr) {
    *made = false;
  }
  // made stays false for a folder that was already there, so SaveSong does not try to delete it
  // after a failed save.
  if (fs->GetFileType(folder.c_str()) == FT_DIR) {
    return true;
  }
  Result result = fs->MakeDir(folder.c_str());
  if (result.Failed()) {
    Trace::Error("Could not create %s: %s", folder.c_str(), result.GetDescription().c_str());
    return false;
  }
  if (made != nullptr) {
    *made = true;
  }
  return true;
}

// Where a file written at that time goes in the history.
std::string HistoryPath(const std::string& file) {
  int64_t time = FileSystem::GetInstance()->GetModifiedTime(file.c_str());
  return Resolved(ProjectFiles::kHistoryFolder) + "/" + ProjectFiles::HistoryName(time);
}

} // namespace

namespace ProjectFiles {

std::string HistoryName(int64_t nanoseconds) {
  // Whole seconds only: 1500000000 ns becomes 1. A negative time is taken as 0.
  std::time_t seconds = static_cast<std::time_t>(nanoseconds < 0 ? 0 : nanoseconds / 1000000000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof(text), "mofusav-%Y%m%d-%H%M%S.dat", &local);
  return text;
}

Result SaveSong() {
  FileSystem* fs = FileSystem::GetInstance();
  const std::string save = Resolved(kSaveFile);
  // Stays empty while there is no copy to delete, report or trim for.
  std::string kept;
  bool madeFolder = false;
  // Copied before the save, which replaces this file. If the folder cannot be made or the copy
  // fails, the save still goes ahead, only without a kept version.
  if (fs->GetFileType(save.c_str()) == FT_FILE && MakeHistoryFolder(&madeFolder)) {
    kept = HistoryPath(save);
    if (!FileSystemService::Copy(Path(save), Path(kept))) {
      // A copy cut short (a full card) is no save to keep.
      Trace::Error("Could not keep %s as %s", save.c_str(), kept.c_str());
      fs->Delete(kept.c_str());
      kept.clear();
    }
  }
  Result saved = PersistencyService::GetInstance()->Save(Path(kSaveFile));
  if (saved.Failed()) {
    // The folder is left as the failed save found it.
    if (!kept.empty()) {
      fs->Delete(kept.c_str());
    }
    // Comes after the copy is deleted, so that the new folder is empty again, and applies only to
    // a folder made by this call.
    if (madeFolder) {
      fs->Delete(Resolved(kHistoryFolder).c_str());
    }
    return saved;
  }
  if (!kept.empty()) {
    Trace::Log("HISTORY", "Kept the previous save as %s", kept.c_str());
    // Trimmed only once the new save is in place, so a failed save costs no older version.
    Roll();
  }
  // Reached only on success: after a failed save the recovery file may hold the only record of the
  // unsaved changes.
  RemoveRecovery();
  return Result::NoError;
}

std::vector<SavedVersion> ListHistory() {
  std::vector<SavedVersion> versions;
  const std::string folder = Resolved(kHistoryFolder);
  std::vector<std::string> names = HistoryNames();
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    const std::string& n = *name;
    std::string date = n.substr(8, 4) + "-" + n.substr(12, 2) + "-" + n.substr(14, 2) + " " +
                       n.substr(17, 2) + ":" + n.substr(19, 2) + ":" + n.substr(21, 2);
    versions.push_back(SavedVersion{folder + "/" + n, n, date});
  }
  return versions;
}

Result WriteRecovery() { return PersistencyService::GetInstance()->Save(Path(kRecoveryFile)); }

bool RecoveryIsNewer() {
  FileSystem* fs = FileSystem::GetInstance();
  const std::string recovery = Resolved(kRecoveryFile);
  if (fs == nullptr || fs->GetFileType(recovery.c_str()) != FT_FILE) {
    return false;
  }
  const std::string save = Resolved(kSaveFile);
  // Without a save file there is nothing to compare with, and the recovery file counts as newer.
  if (fs->GetFileType(save.c_str()) != FT_FILE) {
    return true;
  }
  // Equal times count as not newer.
  return fs->GetModifiedTime(recovery.c_str()) > fs->GetModifiedTime(save.c_str());
}

void RemoveRecovery() {
  FileSystem* fs = FileSystem::GetInstance();
  const std::string recovery = Resolved(kRecoveryFile);
  if (fs != nullptr && fs->GetFileType(recovery.c_str()) == FT_FILE) {
    fs->Delete(recovery.c_str());
  }
}

bool KeepRecoveryAside() {
  FileSystem* fs = FileSystem::GetInstance();
  const std::string recovery = Resolved(kRecoveryFile);
  if (fs->GetFileType(recovery.c_str()) != FT_FILE || !MakeHistoryFolder()) {
    return false;
  }
  // The name has the ordinary history form, so the file is listed and counts towards the 16 like
  // any other save.
  const std::string target = HistoryPath(recovery);
  if (!fs->Rename(recovery.c_str(), target.c_str())) {
    Trace::Error("Could not move %s to %s", recovery.c_str(), target.c_str());
    return false;
  }
  Trace::Log("HISTORY", "Kept the recovery file aside as %s", target.c_str());
  Roll();
  return true;
}

void SetDamagedRecoveryAside() {
  FileSystem* fs = FileSystem::GetInstance();
  const std::string recovery = Resolved(kRecoveryFile);
  if (fs->GetFileType(recovery.c_str()) != FT_FILE) {
    return;
  }
  std::string target;
  if (MakeHistoryFolder()) {
    // substr(8) cuts off "mofusav-" and leaves the date, time and extension. With the new prefix
    // the name fails IsHistoryName, so Roll never deletes the file.
    target = Resolved(kHistoryFolder) + "/damaged-recovery-" +
             HistoryName(fs->GetModifiedTime(recovery.c_str())).substr(8);
  }
  // An empty target means there is no history folder; the rename is then not tried and the file is
  // deleted.
  if (target.empty() || !fs->Rename(recovery.c_str(), target.c_str())) {
    // Never offered again either way.
    fs->Delete(recovery.c_str());
    return;
  }
  Trace::Error("The recovery file could not be read; kept as %s", target.c_str());
}

} // namespace ProjectFiles
