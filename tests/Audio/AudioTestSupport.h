// Fixtures shared by the audio tests: an in-memory file system, a thread factory on the
// standard library, a trace capture, modules and instruments that produce known values.
#pragma once

#include "Audio/AudioModule.h"
#include "Model/Instruments/I_Instrument.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/FileSystem.h"
#include "System/Process/Process.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace audiotest {

// Files kept in memory by name; a name in failWrites accepts the open but no bytes.
class MemoryFileSystem : public FileSystem {
public:
  I_File* Open(const char* path, const char* mode, std::string* reason = nullptr) override;
  // "path.tmp" (or .tmp2 and on); refused when that name is in refuseOpen.
  I_File* CreateTemporary(const char* path, std::string& name) override;
  I_Dir* OpenDir(const char* path) override;
  Result MakeDir(const char* path) override;
  void Delete(const char* path) override { files.erase(path); }
  FileType GetFileType(const char* path) override {
    return files.count(path) != 0 ? FT_FILE : FT_NONE;
  }
  bool Rename(const char* source, const char* destination) override;

  std::map<std::string, std::string> files;
  std::vector<std::string> refuseOpen;
  std::vector<std::string> failWrites;
};

// Installs a file system and restores the previous one.
struct ScopedFileSystem {
  ScopedFileSystem() : previous(FileSystem::GetInstance()) { FileSystem::Install(&fs); }
  ~ScopedFileSystem() { FileSystem::Install(previous); }
  MemoryFileSystem fs;
  FileSystem* previous;
};

class StdSemaphore : public SysSemaphore {
public:
  explicit StdSemaphore(int count) : count_(count) {}
  int Wait() override;
  int Post() override;

private:
  std::mutex mutex_;
  std::condition_variable ready_;
  int count_;
};

class StdProcessFactory : public SysProcessFactory {
public:
  bool BeginThread(SysThread& thread) override;
  SysSemaphore* CreateNewSemaphore(int initialCount, int maximumCount) override {
    (void)maximumCount;
    return new StdSemaphore(initialCount);
  }
};

struct ScopedProcessFactory {
  ScopedProcessFactory() : previous(SysProcessFactory::GetInstance()) {
    SysProcessFactory::Install(&factory);
  }
  ~ScopedProcessFactory() { SysProcessFactory::Install(previous); }
  StdProcessFactory factory;
  SysProcessFactory* previous;
};

struct TraceCapture : Trace::Logger {
  TraceCapture() { previous = Trace::GetInstance()->SetLogger(this); }
  ~TraceCapture() override { Trace::GetInstance()->SetLogger(previous); }
  void AddLine(const char* line) override {
    std::lock_guard<std::mutex> hold(mutex);
    lines.push_back(line);
  }
  bool Contains(const std::string& line) {
    std::lock_guard<std::mutex> hold(mutex);
    for (const std::string& l : lines) {
      if (l == line) {
        return true;
      }
    }
    return false;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
  Trace::Logger* previous = nullptr;
};

// Writes (left, right) into every frame, or reports silence; counts its renders and keeps
// the buffer pointers it was given.
class ConstantModule : public AudioModule {
public:
  ConstantModule(int32_t left, int32_t right, bool sound = true)
      : left_(left), right_(right), sound_(sound) {}
  bool Render(int32_t* buffer, int frameCount) override {
    renders++;
    buffers.push_back(buffer);
    if (!sound_) {
      // A silent module may leave garbage behind; the graph must not use it.
      for (int i = 0; i < frameCount * 2; i++) {
        buffer[i] = 0x5A5A5A5A;
      }
      return false;
    }
    for (int i = 0; i < frameCount; i++) {
      buffer[2 * i] = left_;
      buffer[2 * i + 1] = right_;
    }
    return true;
  }
  int renders = 0;
  std::vector<int32_t*> buffers;

private:
  int32_t left_;
  int32_t right_;
  bool sound_;
};

// The 16-bit sample of frame k of a ramp note.
inline int32_t RampSample(int note, int frame) { return note * 64 + frame % 64; }

// An instrument whose voice is a ramp: frame k of the note (counted over all renders since
// its start) is RampSample(note, k) × 32768 on the left and its negation on the right, so a
// test can tell which note sounded and how far it has advanced.
class RampInstrument : public I_Instrument {
public:
  bool Init() override { return true; }
  bool Start(int channel, unsigned char note, bool newInstrument) override;
  void Stop(int channel) override;
  void OnStart() override {}
  bool Render(int channel, int32_t* buffer, int size, bool updateTick) override;
  bool IsInitialized() override { return true; }
  bool IsEmpty() override { return false; }
  InstrumentType GetType() override { return IT_SAMPLE; }
  const char* GetName() override { return "ramp"; }
  void ProcessCommand(int channel, uint32_t command, unsigned short value) override {
    (void)channel;
    (void)command;
    (void)value;
  }
  void Purge() override {}
  int GetTable() override { return -1; }
  bool GetTableAutomation() override { return false; }
  void GetTableState(TableSaveState& state) override { (void)state; }
  void SetTableState(const TableSaveState& state) override { (void)state; }

  bool refuseStart = false;
  bool playing[8] = {};
  int position[8] = {};
  unsigned char note[8] = {};
  std::vector<std::string> calls;
  std::vector<bool> updateTicks;
};

} // namespace audiotest
