// Every sample of the open project, decoded in memory so the audio thread never touches the
// disk: up to 128 entries, each a file name and its sound source, sorted by name when the
// project folder is loaded. Filled, grown and shrunk on the main thread; the voices read the
// sources on the render thread.
#pragma once

#include "Foundation/Observable.h"
#include "Foundation/T_Singleton.h"

#include <string>
#include <vector>

class SoundSource;

constexpr int MAX_PIG_SAMPLES = 128;

enum SamplePoolEventType { SPET_INSERT = 0, SPET_DELETE = 1 };

// What the pool passes to its observers.
struct SamplePoolEvent {
  SamplePoolEventType type;
  int index;
};

// A file of the samples folder that did not load, and why.
struct SampleLoadFailure {
  std::string name;
  std::string reason;
};

class SamplePool : public T_Singleton<SamplePool>, public Observable {
public:
  ~SamplePool() override;

  // Fills the pool from the folder "samples:" and sorts it by name.
  void Load();
  // Deletes every source and name.
  void Reset();
  // Appends one WAV file; false when the pool is full or the file does not load.
  bool LoadSample(const char* path);
  // Appends the presets of a SoundFont bank while the pool has room.
  bool LoadSoundFont(const char* path);
  // Copies a file into "samples:" and appends it; its index, or -1.
  int ImportSample(const char* path);
  // Removes an entry and deletes its file.
  void DeleteSample(int index);

  const char* const* GetNameList() const { return names_; }
  int GetNameListSize() const { return count_; }
  // The source of entry index (0 .. size - 1); none outside.
  SoundSource* GetSource(int index) const {
    return index >= 0 && index < count_ ? sources_[index] : nullptr;
  }
  // The "SAMPLELIB" key, or "root:samplelib".
  std::string GetSampleLibPath() const;

  // The files of the samples folder that failed in the last Load, in listing order.
  const std::vector<SampleLoadFailure>& GetLoadFailures() const { return failures_; }

private:
  friend class T_Singleton<SamplePool>;
  SamplePool();

  bool LoadSample(const char* path, std::string* reason);
  void Sort();

  int count_ = 0;
  // Owned copies of the file names, without folder.
  char* names_[MAX_PIG_SAMPLES];
  SoundSource* sources_[MAX_PIG_SAMPLES];
  std::vector<SampleLoadFailure> failures_;
};
