// Helpers of the model tests: a file system and persistence service installed once, temporary
// folders, WAV files built in code, and save-file text.
#pragma once

#include "Model/Persistency/PersistencyService.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Tables/Groove.h"
#include "Model/Tables/TableHolder.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "System/Console/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>

namespace ModelTest {

inline void InstallServices() {
  if (FileSystem::GetInstance() == nullptr) {
    FileSystem::Install(new UnixFileSystem());
  }
  PersistencyService::GetInstance();
}

// Empties the singletons that outlive projects, so tests do not see each other's state.
inline void ResetSingletons() {
  SamplePool::GetInstance()->Reset();
  TableHolder::GetInstance()->Reset();
  Groove::GetInstance()->Clear();
}

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TempDir {
public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/velmora-model-XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    char* made = mkdtemp(text.data());
    path_ = made != nullptr ? made : "";
  }
  ~TempDir() {
    if (!path_.empty()) {
      std::string command = "rm -rf '" + path_ + "'";
      int ignored = std::system(command.c_str());
      (void)ignored;
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string Sub(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

inline void MakeDir(const std::string& path) {
  std::string command = "mkdir -p '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

inline void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline bool FileExists(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* folder = opendir(path.c_str())) {
    while (struct dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    closedir(folder);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Little-endian byte writers for hand-made files.
inline void Put16(std::vector<unsigned char>& out, uint32_t value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}
inline void Put32(std::vector<unsigned char>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
inline void PutId(std::vector<unsigned char>& out, const char* id) {
  out.insert(out.end(), id, id + 4);
}

// The parts of a WAV file; tests change one to build a bad file.
struct WavSpec {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  // Extra bytes of the "fmt " chunk beyond 16.
  std::vector<unsigned char> fmtExtension;
  // Chunks written between "fmt " and "data", as id and body.
  std::vector<std::pair<std::string, std::vector<unsigned char>>> chunks;
  // The data bytes, and the size written in the header (the real size when unset).
  std::vector<unsigned char> data;
  int64_t dataSizeField = -1;
  bool writeData = true;
};

inline std::vector<unsigned char> BuildWav(const WavSpec& spec) {
  std::vector<unsigned char> out;
  PutId(out, "RIFF");
  Put32(out, 0);
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  Put32(out, static_cast<uint32_t>(16 + spec.fmtExtension.size()));
  Put16(out, spec.format);
  Put16(out, spec.channels);
  Put32(out, spec.rate);
  uint32_t blockAlign = spec.channels * (spec.bits / 8);
  Put32(out, spec.rate * blockAlign);
  Put16(out, blockAlign);
  Put16(out, spec.bits);
  out.insert(out.end(), spec.fmtExtension.begin(), spec.fmtExtension.end());
  for (const auto& chunk : spec.chunks) {
    PutId(out, chunk.first.c_str());
    Put32(out, static_cast<uint32_t>(chunk.second.size()));
    out.insert(out.end(), chunk.second.begin(), chunk.second.end());
  }
  if (spec.writeData) {
    PutId(out, "data");
    Put32(out, spec.dataSizeField >= 0 ? static_cast<uint32_t>(spec.dataSizeField)
                                       : static_cast<uint32_t>(spec.data.size()));
    out.insert(out.end(), spec.data.begin(), spec.data.end());
  }
  uint32_t riff = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; i++) {
    out[4 + i] = static_cast<unsigned char>((riff >> (8 * i)) & 0xFF);
  }
  return out;
}

// A 16-bit mono WAV of frames frames of a rising saw.
inline std::vector<unsigned char> SawWav(int frames, uint32_t rate = 44100, int channels = 1) {
  WavSpec spec;
  spec.rate = rate;
  spec.channels = static_cast<uint16_t>(channels);
  for (int i = 0; i < frames * channels; i++) {
    Put16(spec.data, static_cast<uint16_t>(static_cast<int16_t>((i * 997) % 65536 - 32768)));
  }
  return BuildWav(spec);
}

// Captures the log lines written while it lives.
class LogCapture : public Trace::Logger {
public:
  LogCapture() { previous_ = Trace::GetInstance()->SetLogger(this); }
  ~LogCapture() override { Trace::GetInstance()->SetLogger(previous_); }
  void AddLine(const char* line) override { lines_.push_back(line); }
  bool Contains(const std::string& text) const {
    for (const std::string& line : lines_) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  // How many lines hold the text.
  int Count(const std::string& text) const {
    int count = 0;
    for (const std::string& line : lines_) {
      count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
  }
  const std::vector<std::string>& Lines() const { return lines_; }

private:
  Trace::Logger* previous_;
  std::vector<std::string> lines_;
};

// Switches the C locale to one whose decimal separator is a comma, building one under dir
// when none is installed. False when that is not possible on this machine.
inline bool UseCommaLocale(const TempDir& dir) {
  const char* names[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"};
  for (const char* name : names) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      return true;
    }
  }
  std::string command =
      "localedef -i de_DE -f UTF-8 '" + dir.Sub("de_DE.UTF-8") + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    return false;
  }
  setenv("LOCPATH", dir.Path().c_str(), 1);
  bool ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  unsetenv("LOCPATH");
  return ok;
}

// A save file around the given sections.
inline std::string Wrap(const std::string& sections) {
  return "<VELMORA>" + sections + "</VELMORA>";
}

} // namespace ModelTest
