// Every sample of the open project, decoded in memory so the audio thread never touches the
// disk: up to 128 entries, each a file name and its sound source, sorted by name when the
// project folder is loaded. Filled, grown and shrunk on the main thread; the voices read the
// sources on the render thread.
#pragma once

#include "Foundation/Observable.h"
#include "Foundation/T_Singleton.h"

#include <string>
#include <vector>

class SoundFontPreset;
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
  // The one line a user is shown: "name: reason".
  std::string Text() const { return name + ": " + reason; }
};

// The reason given for a file of the samples folder that is neither a WAV file nor a
// SoundFont bank, and for a sample left out because the pool was full.
extern const char* const kNotAWavFile;
extern const char* const kPoolFull;

// A SoundFont bank whose presets entered the pool.
struct SoundFontLoad {
  std::string name; // the bank's file name
  int bank;         // its slot in the SoundFont manager
  int presets;      // presets in the bank
  int leftOut;      // presets that found the pool full
};

class SamplePool : public T_Singleton<SamplePool>, public Observable {
public:
  ~SamplePool() override;

  // Fills the pool from the folder "samples:" and sorts it by name. The WAV files are taken
  // in the pool's own name order (then the SoundFont banks, in the same order), so that the
  // samples left out of a full pool are the last by name; every file that is not taken is
  // listed in GetLoadFailures.
  void Load();
  // Deletes every source and name.
  void Reset();
  // Appends one WAV file; false when the pool is full or the file does not load.
  bool LoadSample(const char* path);
  // Appends the presets of a SoundFont bank, in the bank's order, while the pool has room;
  // false when the bank does not load.
  bool LoadSoundFont(const char* path);
  // Copies a file into "samples:" and appends it (a SoundFont bank: its presets); the index of
  // the first new entry, or -1 with the file and the reason in failure when given (the reason
  // is logged in any case). A WAV file the reader refuses, and a file whose name the samples
  // folder already holds, are refused before anything is copied, and a copy that does not
  // load is removed: a failed import leaves the project's folder and pool as they were.
  int ImportSample(const char* path, SampleLoadFailure* failure = nullptr);
  // Removes an entry and deletes its file; a SoundFont preset has no file of its own.
  void DeleteSample(int index);

  const char* const* GetNameList() const { return names_; }
  int GetNameListSize() const { return count_; }
  // The source of entry index (0 .. size - 1); none outside.
  SoundSource* GetSource(int index) const {
    return index >= 0 && index < count_ ? sources_[index] : nullptr;
  }
  // The "SAMPLELIB" key, or "root:samplelib".
  std::string GetSampleLibPath() const;

  // The files of the samples folder that were not taken by the last Load, by name.
  const std::vector<SampleLoadFailure>& GetLoadFailures() const { return failures_; }
  // The SoundFont banks whose presets are in the pool, in loading order.
  const std::vector<SoundFontLoad>& GetSoundFonts() const { return soundFonts_; }
  // The SoundFont preset of entry index, or none (a WAV file, or index outside the pool).
  SoundFontPreset* GetSoundFontPreset(int index) const;

private:
  friend class T_Singleton<SamplePool>;
  SamplePool();

  // Appends one WAV file; on failure logs one line naming the file and the reason, which it
  // also gives back.
  bool LoadSample(const char* path, std::string* reason);
  // Lists a file of the folder as not taken, with a log line.
  void Refuse(const std::string& name, const std::string& reason);
  bool LoadSoundFont(const char* path, std::string* reason);
  void Sort();

  int count_ = 0;
  // Owned copies of the file names, without folder.
  char* names_[MAX_PIG_SAMPLES];
  SoundSource* sources_[MAX_PIG_SAMPLES];
  std::vector<SampleLoadFailure> failures_;
  std::vector<SoundFontLoad> soundFonts_;
};
