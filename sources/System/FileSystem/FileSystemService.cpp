/*
 * Copies, loads and lists files through the installed FileSystem, and reports failure or an empty
 * list when none is installed. Opened files and listings sit in owning handles, so early returns
 * release them. Contents move through a 4096-byte stack buffer.
 */
#include "System/Console/Trace.h"
#include "System/FileSystem/Dir.h"
#include "System/FileSystem/Path.h"

#include <algorithm>
#include <memory>

bool FileSystemService::Copy(const Path& source, const Path& destination) {
  FileSystem* fs = FileSystem::GetInstance();
  std::string sourcePath = source.GetPath();
  std::string destinationPath = destination.GetPath();
  Trace::Log("FS", "FileSystemService::Copy %s to %s", sourcePath.c_str(),
             destinationPath.c_str());
  // The destination is opened only once the source is known to be readable, so a failed
  // copy never creates or empties it.
  FileHandle in(fs != nullptr ? fs->Open(sourcePath.c_str(), "r") : nullptr);
  if (!in) {
    Trace::Log("FS", "src open fail");
    return false;
  }
  Trace::Log("FS", "src open ok");
  // fs needs no second null test: without a file system the source handle is empty and the
  // function has already returned.
  FileHandle out(fs->Open(destinationPath.c_str(), "w"));
  if (!out) {
    Trace::Log("FS", "dst open fail");
    return false;
  }
  Trace::Log("FS", "dst open ok");
  char buffer[4096];
  bool ok = true;
  while (true) {
    int count = in->Read(buffer, 1, sizeof(buffer));
    if (count <= 0) {
      break;
    }
    // An element size of 1 makes both counts bytes, so a smaller result means an incomplete write.
    if (out->Write(buffer, 1, count) != count) {
      Trace::Error("Failed to write %s", destinationPath.c_str());
      ok = false;
      break;
    }
  }
  // FileCloser would discard the result of Close, so the handle gives the file up and it is closed
  // and deleted by hand, also after a failed write.
  I_File* written = out.release();
  if (!written->Close()) {
    ok = false;
  }
  delete written;
  return ok;
}

bool FileSystemService::ReadFile(const char* path, size_t limit, std::string& data,
                                 std::string* reason) {
  data.clear();
  FileSystem* fs = FileSystem::GetInstance();
  if (fs == nullptr) {
    if (reason != nullptr) {
      *reason = "no file system";
    }
    return false;
  }
  FileHandle file(fs->Open(path, "r", reason));
  if (!file) {
    return false;
  }
  // Clears what was read so far, so an oversized file leaves no partial content in data.
  auto tooLarge = [&] {
    data.clear();
    if (reason != nullptr) {
      *reason = "larger than " + std::to_string(limit) + " bytes";
    }
    return false;
  };
  file->Seek(0, 2);
  long size = file->Tell();
  file->Seek(0, 0);
  // The sign is tested before the cast, otherwise a negative result of Tell would become a huge
  // size and be refused.
  if (size > 0 && static_cast<unsigned long>(size) > limit) {
    return tooLarge();
  }
  if (size > 0) {
    data.reserve(static_cast<size_t>(size));
  }
  // The size is only a hint: a file that grows meanwhile, or one that reports no size, is
  // read to its end, but never beyond the limit.
  char buffer[4096];
  while (true) {
    int count = file->Read(buffer, 1, sizeof(buffer));
    if (count <= 0) {
      break;
    }
    // With a limit of 5000, a first block of 4096 fits; a second of 904 is still accepted, one of
    // 905 is not.
    if (data.size() + static_cast<size_t>(count) > limit) {
      return tooLarge();
    }
    data.append(buffer, static_cast<size_t>(count));
  }
  return true;
}

std::vector<Path> FileSystemService::ListSorted(const Path& folder) {
  std::vector<Path> entries;
  FileSystem* fs = FileSystem::GetInstance();
  std::unique_ptr<I_Dir> dir(fs != nullptr ? fs->OpenDir(folder.GetPath().c_str()) : nullptr);
  if (!dir) {
    return entries;
  }
  dir->GetContent("*");
  for (auto* node = dir->Head(); node != nullptr; node = node->next) {
    // Copies the entry, since the listing deletes its own entries when dir goes out of scope.
    entries.push_back(*node->item);
  }
  // Compares unresolved text byte by byte, so "B" sorts before "a".
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Path& a, const Path& b) { return a.GetText() < b.GetText(); });
  return entries;
}
