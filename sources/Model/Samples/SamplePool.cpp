#include "Model/Samples/SamplePool.h"

#include "Model/Samples/WavFile.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Dir.h"
#include "System/FileSystem/Path.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::string FileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

char* CopyName(const std::string& name) {
  char* copy = static_cast<char*>(std::malloc(name.size() + 1));
  if (copy != nullptr) {
    std::memcpy(copy, name.c_str(), name.size() + 1);
  }
  return copy;
}


} // namespace

SamplePool::SamplePool() {
  for (int i = 0; i < MAX_PIG_SAMPLES; i++) {
    names_[i] = nullptr;
    sources_[i] = nullptr;
  }
}

SamplePool::~SamplePool() { Reset(); }

void SamplePool::Reset() {
  for (int i = 0; i < count_; i++) {
    delete sources_[i];
    std::free(names_[i]);
    sources_[i] = nullptr;
    names_[i] = nullptr;
  }
  count_ = 0;
  failures_.clear();
}

void SamplePool::Load() {
  failures_.clear();
  FileSystem* fs = FileSystem::GetInstance();
  Path folder("samples:");
  std::string resolved = folder.GetPath();
  if (fs == nullptr || fs->GetFileType(resolved.c_str()) != FT_DIR) {
    return;
  }
  std::unique_ptr<I_Dir> dir(fs->OpenDir(resolved.c_str()));
  if (!dir) {
    return;
  }
  dir->GetContent("*.wav");
  for (auto* node = dir->Head(); node != nullptr; node = node->next) {
    std::string path = node->item->GetPath();
    std::string reason;
    if (!LoadSample(path.c_str(), &reason)) {
      failures_.push_back(SampleLoadFailure{FileName(path), reason});
    }
    if (count_ == MAX_PIG_SAMPLES) {
      Trace::Error("Warning maximum sample count reached");
      break;
    }
  }
  dir->GetContent("*.sf2");
  for (auto* node = dir->Head(); node != nullptr; node = node->next) {
    std::string path = node->item->GetPath();
    if (!LoadSoundFont(path.c_str())) {
      failures_.push_back(SampleLoadFailure{FileName(path), "SoundFont banks are not read"});
    }
  }
  Sort();
}

void SamplePool::Sort() {
  // For each last place, from the end: the greatest name among the entries up to it (the
  // lowest index on equal names) moves there.
  for (int i = count_ - 1; i > 0; i--) {
    int greatest = 0;
    for (int j = 1; j <= i; j++) {
      if (std::strcmp(names_[j], names_[greatest]) > 0) {
        greatest = j;
      }
    }
    std::swap(names_[greatest], names_[i]);
    std::swap(sources_[greatest], sources_[i]);
  }
}

bool SamplePool::LoadSample(const char* path) { return LoadSample(path, nullptr); }

bool SamplePool::LoadSample(const char* path, std::string* reason) {
  if (count_ == MAX_PIG_SAMPLES) {
    if (reason != nullptr) {
      *reason = "The pool is full";
    }
    return false;
  }
  std::string name = FileName(path);
  Trace::Debug("Loading %s", name.c_str());
  std::unique_ptr<WavFile> wav(WavFile::Open(path, reason));
  if (!wav) {
    Trace::Error("Failed to load samples %s", name.c_str());
    return false;
  }
  // The entry is kept only when its frames are in memory: a source without its buffer
  // would give the voices nothing to read.
  if (!wav->Load(0, wav->GetSize(-1))) {
    if (reason != nullptr) {
      *reason = "Could not read the sample data";
    }
    Trace::Error("Failed to load samples %s", name.c_str());
    return false;
  }
  wav->Close();
  char* copy = CopyName(name);
  if (copy == nullptr) {
    return false;
  }
  names_[count_] = copy;
  sources_[count_] = wav.release();
  count_++;
  return true;
}

bool SamplePool::LoadSoundFont(const char* path) {
  Trace::Log("SAMPLEPOOL", "SoundFont banks are not read yet: %s", FileName(path).c_str());
  return false;
}

int SamplePool::ImportSample(const char* path) {
  if (count_ == MAX_PIG_SAMPLES) {
    return -1;
  }
  FileSystem* fs = FileSystem::GetInstance();
  std::string sourcePath = Path(path).GetPath();
  std::string destination = Path("samples:" + FileName(sourcePath)).GetPath();
  FileHandle source(fs != nullptr ? fs->Open(sourcePath.c_str(), "r") : nullptr);
  if (!source) {
    Trace::Error("Failed to open input file %s", sourcePath.c_str());
    return -1;
  }
  if (sourcePath == destination) {
    // Copying a file of the samples folder onto itself would empty it.
    return -1;
  }
  source->Seek(0, 2);
  long length = source->Tell();
  source->Seek(0, 0);
  FileHandle target(fs->Open(destination.c_str(), "w"));
  if (!target) {
    return -1;
  }
  char buffer[1000];
  while (length > 0) {
    int block = length > static_cast<long>(sizeof(buffer)) ? static_cast<int>(sizeof(buffer))
                                                           : static_cast<int>(length);
    int got = source->Read(buffer, 1, block);
    if (got <= 0) {
      break;
    }
    target->Write(buffer, 1, got);
    length -= got;
  }
  source.reset();
  target.reset();
  bool loaded = LoadSample(destination.c_str());
  SamplePoolEvent event{SPET_INSERT, count_ - 1};
  SetChanged();
  NotifyObservers(&event);
  return loaded ? count_ - 1 : -1;
}

void SamplePool::DeleteSample(int index) {
  if (index < 0 || index >= count_) {
    return;
  }
  std::string path = Path(std::string("samples:") + names_[index]).GetPath();
  delete sources_[index];
  std::free(names_[index]);
  FileSystem* fs = FileSystem::GetInstance();
  if (fs != nullptr) {
    fs->Delete(path.c_str());
  }
  for (int i = index; i < count_ - 1; i++) {
    names_[i] = names_[i + 1];
    sources_[i] = sources_[i + 1];
  }
  names_[count_ - 1] = nullptr;
  sources_[count_ - 1] = nullptr;
  count_--;
  SamplePoolEvent event{SPET_DELETE, index};
  SetChanged();
  NotifyObservers(&event);
}

std::string SamplePool::GetSampleLibPath() const {
  const char* value = Config::GetInstance()->GetValue("SAMPLELIB");
  return value != nullptr ? value : "root:samplelib";
}
