// The file-system layer: open files, list folders with a wildcard pattern, create folders,
// delete files and ask what a path names. Operations take resolved paths, never aliased ones.
#pragma once

#include "Foundation/T_Factory.h"
#include "System/Console/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// Why Open refuses a folder, a FIFO, a device or a socket: reading one could block for ever
// (a FIFO without writer) or read something that is no file at all.
constexpr const char* kNotARegularFile = "not a regular file";
// Why Open fails on a path where nothing is (a dangling link included).
constexpr const char* kNoSuchFile = "no such file";

class FileSystem : public T_Factory<FileSystem> {
public:
  virtual ~FileSystem() = default;
  // mode "r" reads, "w" creates or empties; none when the file cannot be opened. Only
  // regular files open: anything else fails with kNotARegularFile, without blocking. When
  // reason is given it receives why the open failed.
  virtual I_File* Open(const char* path, const char* mode, std::string* reason = nullptr) = 0;
  // Creates a new, empty file for writing in the folder of path, named path followed by a
  // dot and random characters, and puts its real path in name. It never opens a file or a
  // link that is already there, so nothing placed beside path can redirect the writing.
  // none when no such file could be made.
  virtual I_File* CreateTemporary(const char* path, std::string& name) {
    (void)path;
    name.clear();
    return nullptr;
  }
  virtual I_Dir* OpenDir(const char* path) = 0;
  virtual Result MakeDir(const char* path) = 0;
  virtual void Delete(const char* path) = 0;
  virtual FileType GetFileType(const char* path) = 0;
  // Replaces destination with source atomically; false when it could not.
  virtual bool Rename(const char* source, const char* destination) = 0;
  // When the file was last written, in nanoseconds since 1970; -1 when nothing is there or
  // the file system keeps no times.
  virtual int64_t GetModifiedTime(const char* path) {
    (void)path;
    return -1;
  }
};

// Wildcard matching of a whole text: '?' one character, '*' any sequence, '[...]' a set
// with ranges and '!' inversion, anything else itself with case.
bool WildcardMatch(const char* pattern, const char* text);

namespace FileSystemService {
// Copies source to destination; false on failure. The destination is not touched when the
// source cannot be opened.
bool Copy(const Path& source, const Path& destination);

// Reads the whole regular file at a resolved path into data. False when it cannot be opened
// or read, or when it holds more than limit bytes; reason then says why (kNoSuchFile for a
// file that is not there, so callers can tell a missing file from a bad one).
bool ReadFile(const char* path, size_t limit, std::string& data, std::string* reason = nullptr);

// Every entry of a folder ("." and ".." among them), sorted by path; none when the folder
// cannot be listed.
std::vector<Path> ListSorted(const Path& folder);
} // namespace FileSystemService
