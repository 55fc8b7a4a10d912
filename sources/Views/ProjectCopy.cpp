// The project folder copy of "Save Song As". Main thread.
#include "Views/ProjectCopy.h"

#include "System/Console/Trace.h"
#include "System/FileSystem/Dir.h"
#include "System/FileSystem/FileSystem.h"
#include "System/FileSystem/Path.h"

#include <memory>
#include <vector>

namespace {

constexpr const char* kSaveFileName = "mofusav.dat";

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the copy has made so far, removed again (files first, then the folders, innermost
// first) unless the copy completes.
class Undo {
public:
  explicit Undo(FileSystem& fs) : fs_(fs) {}
  ~Undo() {
    if (done_) {
      return;
    }
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      fs_.Delete(it->c_str());
    }
  }
  Undo(const Undo&) = delete;
  Undo& operator=(const Undo&) = delete;

  void Made(const std::string& path) { made_.push_back(path); }
  void Done() { done_ = true; }

private:
  FileSystem& fs_;
  std::vector<std::string> made_;
  bool done_ = false;
};

} // namespace

namespace ProjectCopy {

Result Copy(const std::string& source, const std::string& target) {
  FileSystem* fs = FileSystem::GetInstance();
  if (fs == nullptr) {
    return Result("No file system");
  }
  const std::string name = NameOf(target);
  const std::string samples = target + "/samples/";

  // Whatever is there (a folder, a file) stays as it is. A dangling link, which reads as
  // nothing, makes the folder creation below fail, so nothing is written through it.
  if (fs->GetFileType(target.c_str()) != FT_NONE) {
    Trace::Log("ProjectView", "Dst Dir '%s' Exist == true", target.c_str());
    return Result(name + " exists already");
  }
  Undo undo(*fs);
  Result made = fs->MakeDir(target.c_str());
  if (made.Failed()) {
    Trace::Log("ProjectView", "Failed to create dir '%s'", target.c_str());
    Trace::Error("%s", made.GetMessage().c_str());
    return Result("Could not create the folder " + name);
  }
  undo.Made(target);
  made = fs->MakeDir(samples.c_str());
  if (made.Failed()) {
    Trace::Log("ProjectView", "Failed to create sample dir '%s'", samples.c_str());
    Trace::Error("%s", made.GetMessage().c_str());
    return Result("Could not create the folder " + name + "/samples");
  }
  undo.Made(samples);

  const std::string saveFile = target + "/" + kSaveFileName;
  undo.Made(saveFile);
  if (!FileSystemService::Copy(Path(source + "/" + kSaveFileName), Path(saveFile))) {
    Trace::Error("Failed to copy the save file to '%s'", saveFile.c_str());
    return Result("Could not copy the save file (device full?)");
  }

  std::unique_ptr<I_Dir> dir(fs->OpenDir((source + "/samples").c_str()));
  if (dir) {
    dir->GetContent("*");
    for (auto* node = dir->Head(); node != nullptr; node = node->next) {
      Path& entry = *node->item;
      if (!entry.IsFile()) {
        continue;
      }
      const std::string copy = samples + entry.GetName();
      undo.Made(copy);
      if (!FileSystemService::Copy(entry, Path(copy))) {
        Trace::Error("Failed to copy the sample '%s' to '%s'", entry.GetPath().c_str(),
                     copy.c_str());
        return Result("Could not copy the sample " + entry.GetName() + " (device full?)");
      }
    }
  }
  undo.Done();
  return Result::NoError;
}

} // namespace ProjectCopy
