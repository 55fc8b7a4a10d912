// The POSIX file system: buffered C library files, folder listings, mkdir, remove and stat.
#pragma once

#include "System/FileSystem/Dir.h"

#include <cstdio>
#include <string>

class UnixFile : public I_File {
public:
  // writable: opened for writing, so Close forces the data to the device.
  explicit UnixFile(FILE* file, bool writable = false) : file_(file), writable_(writable) {}
  ~UnixFile() override;
  int Read(void* buffer, int size, int count) override;
  int Write(const void* buffer, int size, int count) override;
  void Printf(const char* format, ...) override;
  void Seek(long offset, int origin) override;
  long Tell() override;
  // Flushes, forces written data to the storage device and closes.
  bool Close() override;

private:
  FILE* file_;
  bool writable_;
};

class UnixDir : public I_Dir {
public:
  explicit UnixDir(const char* path) : path_(path) {}
  void GetContent(const char* pattern) override;

private:
  std::string path_;
};

class UnixFileSystem : public FileSystem {
public:
  // Opens without blocking and checks what was opened before any byte is read or written:
  // a FIFO, device, socket or folder is closed again and refused.
  I_File* Open(const char* path, const char* mode, std::string* reason = nullptr) override;
  I_File* CreateTemporary(const char* path, std::string& name) override;
  I_Dir* OpenDir(const char* path) override;
  Result MakeDir(const char* path) override;
  void Delete(const char* path) override;
  FileType GetFileType(const char* path) override;
  bool Rename(const char* source, const char* destination) override;
  int64_t GetModifiedTime(const char* path) override;
};
