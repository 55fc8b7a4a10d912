// A file system that serves one byte buffer as every file opened for reading, so the readers
// of outside files run on a fuzzer's input as they run on a file of the samples folder.
#pragma once

#include "SilentLog.h"
#include "System/FileSystem/Dir.h"
#include "System/FileSystem/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class MemoryFile : public I_File {
public:
  MemoryFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int Read(void* buffer, int size, int count) override {
    if (size <= 0 || count <= 0 || position_ >= size_) {
      return 0;
    }
    size_t want = static_cast<size_t>(size) * static_cast<size_t>(count);
    size_t got = want < size_ - position_ ? want : size_ - position_;
    std::memcpy(buffer, data_ + position_, got);
    position_ += got;
    return static_cast<int>(got / static_cast<size_t>(size));
  }
  int Write(const void*, int, int) override { return 0; }
  void Printf(const char*, ...) override {}
  void Seek(long offset, int origin) override {
    long base = origin == 0   ? 0
                : origin == 1 ? static_cast<long>(position_)
                              : static_cast<long>(size_);
    long target = base + offset;
    position_ = target < 0 ? 0 : static_cast<size_t>(target);
  }
  long Tell() override { return static_cast<long>(position_); }
  bool Close() override { return true; }

private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

class MemoryFileSystem : public FileSystem {
public:
  I_File* Open(const char*, const char* mode, std::string*) override {
    return mode[0] == 'r' ? new MemoryFile(data, size) : nullptr;
  }
  I_Dir* OpenDir(const char*) override { return nullptr; }
  Result MakeDir(const char*) override { return Result("no folders"); }
  void Delete(const char*) override {}
  FileType GetFileType(const char*) override { return FT_FILE; }
  bool Rename(const char*, const char*) override { return false; }
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// A fuzzer's input as every file its reader opens: the first input silences the log and
// installs the memory file system; each input then takes the last one's place.
inline void ServeAsEveryFile(const uint8_t* data, size_t size) {
  static MemoryFileSystem fs;
  static bool ready = false;
  if (!ready) {
    SilenceLog();
    FileSystem::Install(&fs);
    ready = true;
  }
  fs.data = data;
  fs.size = size;
}
