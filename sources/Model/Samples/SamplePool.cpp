#include "Model/Samples/SamplePool.h"

#include "Model/Samples/SoundFontManager.h"
#include "Model/Samples/SoundFontPreset.h"
#include "Model/Samples/WavFile.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Dir.h"
#include "System/FileSystem/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

const char* const kNotAWavFile = "not a WAV file";
const char* const kPoolFull = "left out: the pool holds 128 samples";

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

// Whether name ends with extension, ignoring case, as the folder listing matches "*.wav".
bool HasExtension(const std::string& name, const char* extension) {
  size_t length = std::strlen(extension);
  return name.size() >= length && strcasecmp(name.c_str() + name.size() - length, extension) == 0;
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
  // The presets are gone, so nothing reads the banks any more.
  SoundFontManager* soundFonts = SoundFontManager::GetInstance();
  soundFonts->ReleaseSampleData();
  soundFonts->ReleaseBanks();
  soundFonts_.clear();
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
  struct Entry {
    std::string name;
    std::string path;
  };
  std::vector<Entry> wavs;
  std::vector<Entry> banks;
  dir->GetContent("*");
  for (auto* node = dir->Head(); node != nullptr; node = node->next) {
    Entry entry{node->item->GetName(), node->item->GetPath()};
    if (HasExtension(entry.name, ".wav")) {
      wavs.push_back(entry);
    } else if (HasExtension(entry.name, ".sf2")) {
      banks.push_back(entry);
    } else if (entry.name[0] == '.' || fs->GetFileType(entry.path.c_str()) == FT_DIR) {
      // Folders, and hidden files such as the ones file managers leave, are not samples.
      continue;
    } else {
      Refuse(entry.name, kNotAWavFile);
    }
  }
  auto byName = [](const Entry& a, const Entry& b) {
    return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
  };
  std::sort(wavs.begin(), wavs.end(), byName);
  std::sort(banks.begin(), banks.end(), byName);

  int leftOut = 0;
  for (const Entry& entry : wavs) {
    if (count_ == MAX_PIG_SAMPLES) {
      failures_.push_back(SampleLoadFailure{entry.name, kPoolFull});
      leftOut++;
      continue;
    }
    std::string reason;
    if (!LoadSample(entry.path.c_str(), &reason)) {
      failures_.push_back(SampleLoadFailure{entry.name, reason});
    }
  }
  // A bank is read even when the pool is full, so that its presets left out are counted on
  // its own line and in the list of banks.
  for (const Entry& entry : banks) {
    std::string reason;
    if (!LoadSoundFont(entry.path.c_str(), &reason)) {
      failures_.push_back(SampleLoadFailure{entry.name, reason});
    }
  }
  // A pool filled exactly leaves nothing out; the files and presets left out are counted.
  if (leftOut > 0) {
    Trace::Error("Warning maximum sample count reached: %d file%s left out", leftOut,
                 leftOut == 1 ? "" : "s");
  } else if (count_ == MAX_PIG_SAMPLES) {
    Trace::Error("Warning maximum sample count reached");
  }
  Sort();
  std::stable_sort(failures_.begin(), failures_.end(),
                   [](const SampleLoadFailure& a, const SampleLoadFailure& b) {
                     return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
                   });
}

void SamplePool::Refuse(const std::string& name, const std::string& reason) {
  SampleLoadFailure failure{name, reason};
  Trace::Error("Failed to load samples %s", failure.Text().c_str());
  failures_.push_back(failure);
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
      *reason = kPoolFull;
    }
    return false;
  }
  std::string name = FileName(path);
  Trace::Debug("Loading %s", name.c_str());
  std::string why;
  std::unique_ptr<WavFile> wav(WavFile::Open(path, &why));
  // The entry is kept only when its frames are in memory: a source without its buffer
  // would give the voices nothing to read.
  if (!wav || !wav->Load(0, wav->GetSize(-1), &why)) {
    Trace::Error("Failed to load samples %s", SampleLoadFailure{name, why}.Text().c_str());
    if (reason != nullptr) {
      *reason = why;
    }
    return false;
  }
  wav->Close();
  char* copy = CopyName(name);
  if (copy == nullptr) {
    if (reason != nullptr) {
      *reason = "Out of memory";
    }
    return false;
  }
  names_[count_] = copy;
  sources_[count_] = wav.release();
  count_++;
  return true;
}

bool SamplePool::LoadSoundFont(const char* path) { return LoadSoundFont(path, nullptr); }

bool SamplePool::LoadSoundFont(const char* path, std::string* reason) {
  SoundFontManager* manager = SoundFontManager::GetInstance();
  const int bank = manager->LoadBank(path, reason);
  if (bank < 0) {
    return false;
  }
  const std::string name = FileName(Path(path).GetPath());
  const int presets = manager->GetBank(bank)->GetPresetCount();
  int added = 0;
  for (int p = 0; p < presets && count_ < MAX_PIG_SAMPLES; p++) {
    auto preset = std::make_unique<SoundFontPreset>(bank, p);
    char* copy = CopyName(preset->GetName());
    if (copy == nullptr) {
      break;
    }
    names_[count_] = copy;
    sources_[count_] = preset.release();
    count_++;
    added++;
  }
  if (added < presets) {
    Trace::Error("%d of the %d presets of %s left out: the pool is full", presets - added,
                 presets, name.c_str());
  }
  if (added == 0) {
    // Nothing plays from the bank: its memory goes back at once.
    manager->ReleaseBank(bank);
  }
  soundFonts_.push_back(SoundFontLoad{name, added > 0 ? bank : -1, presets, presets - added});
  return true;
}

int SamplePool::ImportSample(const char* path, SampleLoadFailure* failure) {
  FileSystem* fs = FileSystem::GetInstance();
  std::string sourcePath = Path(path).GetPath();
  std::string name = FileName(sourcePath);
  auto fail = [&](const std::string& reason) {
    if (failure != nullptr) {
      *failure = SampleLoadFailure{name, reason};
    }
    return -1;
  };
  if (count_ == MAX_PIG_SAMPLES) {
    Trace::Error("Failed to import %s", SampleLoadFailure{name, kPoolFull}.Text().c_str());
    return fail(kPoolFull);
  }
  std::string destination = Path("samples:" + name).GetPath();
  FileHandle source(fs != nullptr ? fs->Open(sourcePath.c_str(), "r") : nullptr);
  if (!source) {
    Trace::Error("Failed to open input file %s", sourcePath.c_str());
    return fail("Could not open file");
  }
  if (sourcePath == destination) {
    // Copying a file of the samples folder onto itself would empty it.
    Trace::Error("Failed to import %s: it is the project's own copy", sourcePath.c_str());
    return fail("Already in the project's samples folder");
  }
  // Nothing of the project is touched for a file that would not load or would take the
  // place of one of its samples: the copy would overwrite the sample on disk, or stay in the
  // folder for the next load to refuse.
  if (fs->GetFileType(destination.c_str()) != FT_NONE) {
    const SampleLoadFailure taken{name, "The project has a sample of that name"};
    Trace::Error("Failed to import %s", taken.Text().c_str());
    return fail(taken.reason);
  }
  const bool soundFont = HasExtension(destination, ".sf2");
  if (!soundFont) {
    std::string why;
    std::unique_ptr<WavFile> probe(WavFile::Open(sourcePath.c_str(), &why));
    if (!probe) {
      Trace::Error("Failed to import %s", SampleLoadFailure{name, why}.Text().c_str());
      return fail(why);
    }
  }
  source->Seek(0, 2);
  long length = source->Tell();
  source->Seek(0, 0);
  FileHandle target(fs->Open(destination.c_str(), "w"));
  if (!target) {
    Trace::Error("Failed to import %s: could not create %s", name.c_str(), destination.c_str());
    return fail("Could not create the copy in the samples folder");
  }
  char buffer[1000];
  bool copied = true;
  while (length > 0 && copied) {
    int block = length > static_cast<long>(sizeof(buffer)) ? static_cast<int>(sizeof(buffer))
                                                           : static_cast<int>(length);
    int got = source->Read(buffer, 1, block);
    copied = got > 0 && target->Write(buffer, 1, got) == got;
    length -= got;
  }
  source.reset();
  // A copy that did not reach the disk whole is not left for the next load to find.
  I_File* written = target.release();
  copied = written->Close() && copied;
  delete written;
  if (!copied) {
    fs->Delete(destination.c_str());
    Trace::Error("Failed to import %s: could not copy it to %s", name.c_str(), destination.c_str());
    return fail("Could not copy the file into the samples folder");
  }
  if (soundFont) {
    // Each preset of the bank is a new entry, announced on its own.
    const int first = count_;
    std::string reason;
    const bool loaded = LoadSoundFont(destination.c_str(), &reason);
    if (!loaded) {
      // A refused bank is not left in the folder for the next load to refuse again.
      fs->Delete(destination.c_str());
    }
    for (int i = first; i < count_; i++) {
      SamplePoolEvent event{SPET_INSERT, i};
      SetChanged();
      NotifyObservers(&event);
    }
    if (loaded && count_ > first) {
      return first;
    }
    return fail(loaded ? kPoolFull : reason);
  }
  std::string reason;
  if (!LoadSample(destination.c_str(), &reason)) {
    // Read whole once already, so only a failing disk or memory gets here.
    fs->Delete(destination.c_str());
    return fail(reason);
  }
  SamplePoolEvent event{SPET_INSERT, count_ - 1};
  SetChanged();
  NotifyObservers(&event);
  return count_ - 1;
}

void SamplePool::DeleteSample(int index) {
  if (index < 0 || index >= count_) {
    return;
  }
  std::string path = Path(std::string("samples:") + names_[index]).GetPath();
  // A preset's name is no file: its bank holds other presets and stays, and a file that
  // happens to carry the preset's name is not the preset's to delete.
  const bool hasFile = GetSoundFontPreset(index) == nullptr;
  delete sources_[index];
  std::free(names_[index]);
  FileSystem* fs = FileSystem::GetInstance();
  if (fs != nullptr && hasFile) {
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

SoundFontPreset* SamplePool::GetSoundFontPreset(int index) const {
  return dynamic_cast<SoundFontPreset*>(GetSource(index));
}

std::string SamplePool::GetSampleLibPath() const {
  const char* value = Config::GetInstance()->GetValue("SAMPLELIB");
  return value != nullptr ? value : "root:samplelib";
}
