#include "Platform/Posix/UnixFileSystem.h"

#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <random>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

UnixFile::~UnixFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
}

int UnixFile::Read(void* buffer, int size, int count) {
  if (file_ == nullptr || size <= 0 || count <= 0) {
    return 0;
  }
  return static_cast<int>(std::fread(buffer, size, count, file_));
}

int UnixFile::Write(const void* buffer, int size, int count) {
  if (file_ == nullptr || size <= 0 || count <= 0) {
    return 0;
  }
  return static_cast<int>(std::fwrite(buffer, size, count, file_));
}

void UnixFile::Printf(const char* format, ...) {
  if (file_ == nullptr) {
    return;
  }
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(file_, format, arguments);
  va_end(arguments);
}

void UnixFile::Seek(long offset, int origin) {
  if (file_ != nullptr) {
    std::fseek(file_, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
  }
}

long UnixFile::Tell() { return file_ != nullptr ? std::ftell(file_) : -1; }

bool UnixFile::Close() {
  if (file_ == nullptr) {
    return true;
  }
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  // For a written file fsync is what makes a save survive a power cut. A file opened for
  // reading has nothing to force, and loading a project closes dozens of them.
  if (writable_ && fsync(fileno(file_)) != 0 && errno != EINVAL && errno != EROFS &&
      errno != EBADF) {
    ok = false;
  }
  if (std::fclose(file_) != 0) {
    ok = false;
  }
  file_ = nullptr;
  return ok;
}

namespace {

void SetReason(std::string* reason, const char* text) {
  if (reason != nullptr) {
    *reason = text;
  }
}

void SetReasonFromErrno(std::string* reason, int error) {
  SetReason(reason, error == ENOENT ? kNoSuchFile : std::strerror(error));
}

// Clears O_NONBLOCK again on a descriptor that turned out to be a regular file, and wraps it
// in a C library stream; closes the descriptor when that fails.
I_File* WrapDescriptor(int descriptor, const char* cmode, bool writable, std::string* reason) {
  int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) {
    fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  }
  FILE* file = fdopen(descriptor, cmode);
  if (file == nullptr) {
    SetReasonFromErrno(reason, errno);
    close(descriptor);
    return nullptr;
  }
  return new UnixFile(file, writable);
}

} // namespace

I_File* UnixFileSystem::Open(const char* path, const char* mode, std::string* reason) {
  int flags = 0;
  const char* cmode = nullptr;
  switch (mode != nullptr ? mode[0] : '\0') {
  case 'r':
    flags = O_RDONLY;
    cmode = "rb";
    break;
  case 'w':
    flags = O_WRONLY | O_CREAT;
    cmode = "wb";
    break;
  default:
    Trace::Error("Invalid mode: %s", mode != nullptr ? mode : "");
    SetReason(reason, "invalid mode");
    return nullptr;
  }
  // O_NONBLOCK makes the open of a FIFO return at once instead of waiting for its other
  // end; fstat then tells what was opened. A file opened for writing is emptied only once
  // it is known to be a regular file.
  int descriptor = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    int error = errno;
    // A folder opened for writing, or a FIFO without reader opened for writing.
    if (error == EISDIR || error == ENXIO) {
      SetReason(reason, kNotARegularFile);
    } else {
      SetReasonFromErrno(reason, error);
    }
    return nullptr;
  }
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    SetReason(reason, kNotARegularFile);
    return nullptr;
  }
  if (cmode[0] == 'w' && ftruncate(descriptor, 0) != 0) {
    SetReasonFromErrno(reason, errno);
    close(descriptor);
    return nullptr;
  }
  return WrapDescriptor(descriptor, cmode, cmode[0] == 'w', reason);
}

I_File* UnixFileSystem::CreateTemporary(const char* path, std::string& name) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  // O_EXCL with O_CREAT fails on anything already there, a link included (dangling or
  // not), so a new name is drawn until one is free.
  for (int attempt = 0; attempt < 100; attempt++) {
    std::string candidate = std::string(path) + ".";
    for (int i = 0; i < 8; i++) {
      candidate += kLetters[random() % (sizeof(kLetters) - 1)];
    }
    int descriptor = open(candidate.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      if (errno == EEXIST) {
        continue;
      }
      break;
    }
    I_File* file = WrapDescriptor(descriptor, "wb", true, nullptr);
    if (file == nullptr) {
      unlink(candidate.c_str());
      break;
    }
    name = candidate;
    return file;
  }
  name.clear();
  return nullptr;
}

I_Dir* UnixFileSystem::OpenDir(const char* path) { return new UnixDir(path); }

Result UnixFileSystem::MakeDir(const char* path) {
  if (mkdir(path, 0700) != 0) {
    return Result(std::string("Could not create path ") + path + " (errno:" +
                  std::to_string(errno) + ")");
  }
  return Result::NoError;
}

void UnixFileSystem::Delete(const char* path) { std::remove(path); }

FileType UnixFileSystem::GetFileType(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) {
    return FT_NONE;
  }
  if (S_ISDIR(info.st_mode)) {
    return FT_DIR;
  }
  if (S_ISREG(info.st_mode)) {
    return FT_FILE;
  }
  return FT_NONE;
}

int64_t UnixFileSystem::GetModifiedTime(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) {
    return -1;
  }
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

bool UnixFileSystem::Rename(const char* source, const char* destination) {
  if (std::rename(source, destination) != 0) {
    return false;
  }
  // Make the new directory entry durable too.
  std::string target = destination;
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor >= 0) {
    fsync(descriptor);
    close(descriptor);
  }
  return true;
}

void UnixDir::GetContent(const char* pattern) {
  Empty();
  DIR* folder = opendir(path_.c_str());
  if (folder == nullptr) {
    Trace::Error("Failed to open %s", path_.c_str());
    return;
  }
  // Names are copied into strings of their own length, so entries of any length list.
  while (struct dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!WildcardMatch(pattern, lower.c_str())) {
      continue;
    }
    std::string full = path_;
    if (full.empty() || full.back() != '/') {
      full += '/';
    }
    full += name;
    Insert(new Path(full));
  }
  closedir(folder);
}
