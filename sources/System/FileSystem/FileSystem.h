// The file-system layer: open files, list folders with a wildcard pattern, create folders,
// delete files and ask what a path names. Operations take resolved paths, never aliased ones.
#pragma once

#include "Foundation/T_Factory.h"
#include "System/Console/Result.h"

#include <cstddef>
#include <memory>

class Path;

enum FileType { FT_NONE = 0, FT_FILE = 1, FT_DIR = 2 };

// An open file; the caller of Open calls Close and then deletes it.
class I_File {
public:
  virtual ~I_File() = default;
  virtual int Read(void* buffer, int size, int count) = 0;
  virtual int Write(const void* buffer, int size, int count) = 0;
  virtual void Printf(const char* format, ...) = 0;
  virtual void Seek(long offset, int origin) = 0;
  virtual long Tell() = 0;
  // Returns false when the data could not be flushed to the storage device.
  virtual bool Close() = 0;
};

class I_Dir;

// Owns an open file: closes and deletes it when it goes out of scope. A caller that needs to
// know whether the data reached the device releases it and calls Close itself.
struct FileCloser {
  void operator()(I_File* file) const {
    file->Close();
    delete file;
  }
};
using FileHandle = std::unique_ptr<I_File, FileCloser>;

class FileSystem : public T_Factory<FileSystem> {
public:
  virtual ~FileSystem() = default;
  // mode "r" reads, "w" creates or empties; none when the file cannot be opened.
  virtual I_File* Open(const char* path, const char* mode) = 0;
  virtual I_Dir* OpenDir(const char* path) = 0;
  virtual Result MakeDir(const char* path) = 0;
  virtual void Delete(const char* path) = 0;
  virtual FileType GetFileType(const char* path) = 0;
  // Replaces destination with source atomically; false when it could not.
  virtual bool Rename(const char* source, const char* destination) = 0;
};

// Wildcard matching of a whole text: '?' one character, '*' any sequence, '[...]' a set
// with ranges and '!' inversion, anything else itself with case.
bool WildcardMatch(const char* pattern, const char* text);

namespace FileSystemService {
// Copies source to destination; false on failure. The destination is not touched when the
// source cannot be opened.
bool Copy(const Path& source, const Path& destination);
} // namespace FileSystemService
