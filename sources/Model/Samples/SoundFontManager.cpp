// Bank slots and their sample data. Main thread.
#include "Model/Samples/SoundFontManager.h"

#include "Model/Samples/SoundFontReader.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/FileSystem.h"
#include "System/FileSystem/Path.h"
#include "System/System.h"

namespace {

// Keeps the text after the last '/': "/banks/piano.sf2" gives "piano.sf2". A path without a slash
// comes back whole.
std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Open gets the chance to give its own reason; the general text fills in only when that is still
// empty, so a failed open is never left unexplained. Without a file system the handle is empty as
// well.
FileHandle OpenForReading(const std::string& path, std::string& reason) {
  FileSystem* fs = FileSystem::GetInstance();
  FileHandle file(fs != nullptr ? fs->Open(path.c_str(), "r", &reason) : nullptr);
  if (!file && reason.empty()) {
    reason = "the file cannot be opened";
  }
  return file;
}

} // namespace

SoundFontManager::~SoundFontManager() {
  ReleaseSampleData();
  ReleaseBanks();
}

int SoundFontManager::LoadBank(const char* path, std::string* reason) {
  const std::string resolved = Path(path).GetPath();
  const std::string name = FileName(resolved);
  std::string why;
  // Each refusal goes through here, so the log line, the caller's reason and the -1 agree. banks_
  // and buffers_ are touched only after the last possible refusal, which leaves the slot free for
  // the next try.
  auto refuse = [&](const std::string& text) {
    Trace::Error("SoundFont %s not loaded: %s", name.c_str(), text.c_str());
    if (reason != nullptr) {
      *reason = text;
    }
    return -1;
  };

  int id = -1;
  for (int i = 0; i < kBankSlots && id < 0; i++) {
    if (banks_[i] == nullptr) {
      id = i;
    }
  }
  if (id < 0) {
    return refuse("all three SoundFont bank slots are taken");
  }

  auto bank = std::make_unique<SoundFontBank>();
  bank->fileName = name;
  {
    FileHandle file = OpenForReading(resolved, why);
    if (!file) {
      return refuse(why);
    }
    SoundFontReader reader(*file);
    if (!reader.Parse(*bank, why)) {
      return refuse(why);
    }
  }

  // The frames are read through a file opened anew, sample by sample, each into its own buffer.
  FileHandle file = OpenForReading(resolved, why);
  if (!file) {
    return refuse(why);
  }
  // Until they are entered in buffers_, the frames belong to this list alone, so a failed read
  // must free them here. The headers pointing at them go away with the local bank.
  std::vector<int16_t*> buffers;
  SoundFontReader reader(*file);
  if (!reader.ReadSamples(*bank, buffers, why)) {
    for (int16_t* buffer : buffers) {
      SYS_FREE(buffer);
    }
    return refuse(why);
  }
  buffers_.reserve(buffers_.size() + buffers.size());
  // A sample left without frames has no data and gets no entry. A frame is two bytes, so 1000
  // frames are entered as 2000 bytes.
  for (const SoundFontSampleHeader& sample : bank->samples) {
    if (sample.data != nullptr) {
      buffers_.push_back(SampleBuffer{id, sample.data, static_cast<int64_t>(sample.size) * 2});
    }
  }
  Trace::Debug("SoundFont %s: %d presets, %d samples in slot %d", name.c_str(),
               bank->GetPresetCount(), static_cast<int>(bank->samples.size()) - 1, id);
  banks_[id] = std::move(bank);
  return id;
}

void SoundFontManager::ReleaseSampleData() {
  for (const SampleBuffer& buffer : buffers_) {
    SYS_FREE(buffer.data);
  }
  // The list's own storage goes too: a closed project keeps nothing of its banks.
  std::vector<SampleBuffer>().swap(buffers_);
  for (auto& bank : banks_) {
    if (bank != nullptr) {
      // The headers hold plain copies of the addresses just freed, so they are cleared too. A
      // second call finds an empty list and frees nothing twice.
      for (SoundFontSampleHeader& sample : bank->samples) {
        sample.data = nullptr;
      }
    }
  }
}

// Frames belong to buffers_, not to the bank, so resetting a slot alone would leave them
// allocated. A SoundFontPreset keeps the plain pointer GetBank gave it and must not be used once
// its bank is gone.
void SoundFontManager::ReleaseBanks() {
  ReleaseSampleData();
  for (auto& bank : banks_) {
    bank.reset();
  }
}

// Entries of the other banks are carried over unchanged. For an empty slot nothing matches and the
// reset does nothing. The id is free for the next LoadBank afterwards.
void SoundFontManager::ReleaseBank(int id) {
  if (id < 0 || id >= kBankSlots) {
    return;
  }
  std::vector<SampleBuffer> kept;
  for (const SampleBuffer& buffer : buffers_) {
    if (buffer.bank == id) {
      SYS_FREE(buffer.data);
    } else {
      kept.push_back(buffer);
    }
  }
  buffers_.swap(kept);
  banks_[id].reset();
}

const SoundFontBank* SoundFontManager::GetBank(int id) const {
  return id >= 0 && id < kBankSlots ? banks_[id].get() : nullptr;
}

int64_t SoundFontManager::GetSampleDataBytes() const {
  int64_t bytes = 0;
  for (const SampleBuffer& buffer : buffers_) {
    bytes += buffer.bytes;
  }
  return bytes;
}
