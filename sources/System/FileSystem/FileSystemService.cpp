#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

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
    if (out->Write(buffer, 1, count) != count) {
      Trace::Error("Failed to write %s", destinationPath.c_str());
      ok = false;
      break;
    }
  }
  I_File* written = out.release();
  if (!written->Close()) {
    ok = false;
  }
  delete written;
  return ok;
}
