/*
 * Keeps test files as strings in a map, so a writer's bytes can be inspected while the file is
 * still open, and supplies standard-library threads and semaphores plus an instrument with a
 * predictable voice. Open and CreateTemporary hand out a MemoryFile that works directly on its map
 * entry and carries its own position. The failure lists are consulted at that moment, so a test
 * must fill them before the file is opened. The instrument keeps per-channel state that Start
 * resets and Render advances.
 */
#include "AudioTestSupport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace audiotest {

namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Refers to the string inside the map: adding other entries leaves it valid, but Delete or Rename
// of this name ends it, so the file must be finished with first.
class MemoryFile : public I_File {
public:
  MemoryFile(std::string& data, bool failWrites) : data_(data), failWrites_(failWrites) {}
  int Read(void* buffer, int size, int count) override {
    size_t want = static_cast<size_t>(size) * count;
    size_t have = position_ < data_.size() ? data_.size() - position_ : 0;
    // Only whole items are read: asking for five 4-byte items with 10 bytes left gives n = 8 and a
    // result of 2.
    size_t n = std::min(want, have) / size * size;
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return static_cast<int>(n / size);
  }
  int Write(const void* buffer, int size, int count) override {
    if (failWrites_) {
      return 0;
    }
    size_t n = static_cast<size_t>(size) * count;
    // Grows only when writing past the end, so seeking back to rewrite a header keeps the data
    // behind it.
    if (data_.size() < position_ + n) {
      data_.resize(position_ + n);
    }
    std::memcpy(&data_[position_], buffer, n);
    position_ += n;
    return count;
  }
  void Printf(const char* format, ...) override {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    int n = std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (n > 0) {
      // vsnprintf returns the full length even when the text was cut, so the count is capped at
      // the 1023 characters stored.
      Write(text, 1, std::min<int>(n, sizeof(text) - 1));
    }
  }
  void Seek(long offset, int origin) override {
    long base = origin == 0 ? 0 : origin == 1 ? static_cast<long>(position_)
                                              : static_cast<long>(data_.size());
    position_ = static_cast<size_t>(std::max(0L, base + offset));
  }
  long Tell() override { return static_cast<long>(position_); }
  bool Close() override { return !failWrites_; }

private:
  std::string& data_;
  bool failWrites_;
  size_t position_ = 0;
};

} // namespace

I_File* MemoryFileSystem::Open(const char* path, const char* mode, std::string*) {
  if (Listed(refuseOpen, path)) {
    return nullptr;
  }
  if (mode[0] == 'r' && files.count(path) == 0) {
    return nullptr;
  }
  std::string& data = files[path];
  if (mode[0] == 'w') {
    data.clear();
  }
  return new MemoryFile(data, Listed(failWrites, path));
}

I_File* MemoryFileSystem::CreateTemporary(const char* path, std::string& name) {
  // Predictable names, so tests can look at a file while it is written: "x.wav.tmp", then
  // "x.wav.tmp2" and on while one is taken.
  for (int attempt = 1; attempt < 100; attempt++) {
    std::string candidate = std::string(path) + ".tmp";
    if (attempt > 1) {
      candidate += std::to_string(attempt);
    }
    if (files.count(candidate) != 0) {
      continue;
    }
    // A refused name ends the search rather than trying the next number.
    if (Listed(refuseOpen, candidate)) {
      break;
    }
    name = candidate;
    return new MemoryFile(files[candidate], Listed(failWrites, candidate));
  }
  name.clear();
  return nullptr;
}

I_Dir* MemoryFileSystem::OpenDir(const char* path) {
  (void)path;
  return nullptr;
}

Result MemoryFileSystem::MakeDir(const char* path) {
  (void)path;
  return Result::NoError;
}

bool MemoryFileSystem::Rename(const char* source, const char* destination) {
  auto it = files.find(source);
  if (it == files.end()) {
    return false;
  }
  files[destination] = it->second;
  files.erase(source);
  return true;
}

int StdSemaphore::Wait() {
  std::unique_lock<std::mutex> hold(mutex_);
  ready_.wait(hold, [this] { return count_ > 0; });
  count_--;
  return 0;
}

int StdSemaphore::Post() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    count_++;
  }
  ready_.notify_one();
  return 0;
}

bool StdProcessFactory::BeginThread(SysThread& thread) {
  // The detached thread holds only a reference, so the SysThread must outlive its run.
  std::thread([&thread] { SysThread::Trampoline(&thread); }).detach();
  return true;
}

bool RampInstrument::Start(int channel, unsigned char n, bool newInstrument) {
  calls.push_back("start " + std::to_string(channel) + " " + std::to_string(n) + " " +
                  (newInstrument ? "new" : "old"));
  // A refused start is still logged, and a note already playing on the channel continues.
  if (refuseStart) {
    return false;
  }
  playing[channel] = true;
  position[channel] = 0;
  note[channel] = n;
  return true;
}

void RampInstrument::Stop(int channel) {
  calls.push_back("stop " + std::to_string(channel));
  playing[channel] = false;
}

bool RampInstrument::Render(int channel, int32_t* buffer, int size, bool updateTick) {
  updateTicks.push_back(updateTick);
  if (!playing[channel]) {
    return false;
  }
  for (int i = 0; i < size; i++) {
    // Note 60 at frame 70 gives 60 * 64 + 6 = 3846, scaled by 32768.
    int32_t value = RampSample(note[channel], position[channel] + i) * 32768;
    buffer[2 * i] = value;
    buffer[2 * i + 1] = -value;
  }
  position[channel] += size;
  return true;
}

} // namespace audiotest
