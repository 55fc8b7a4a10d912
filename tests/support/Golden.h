// Golden files under $VELMORA_TEST_DATA ("player/song-arp.trace", "views/select.txt"):
// compared line by line, so a failure names the first line that changed (for the engine's
// traces the tick, channel and field; for screen captures the row); rewritten instead when
// the environment has VELMORA_UPDATE_GOLDEN=1. Tests only.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace golden {

inline std::string Folder() {
  const char* data = std::getenv("VELMORA_TEST_DATA");
  return std::string(data != nullptr ? data : "tests/data");
}

inline bool Updating() {
  const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

// Compares text with the golden file of that name under the data folder, or writes it when
// updating.
inline void Check(const std::string& name, const std::string& text) {
  const std::string path = Folder() + "/" + name;
  if (Updating()) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden file " << path
                         << " (run the test with VELMORA_UPDATE_GOLDEN=1 to write it)";
  std::stringstream content;
  content << in.rdbuf();
  const std::vector<std::string> expected = Lines(content.str());
  const std::vector<std::string> actual = Lines(text);
  const size_t common = std::min(expected.size(), actual.size());
  for (size_t i = 0; i < common; i++) {
    ASSERT_EQ(actual[i], expected[i]) << name << ", line " << i + 1;
  }
  ASSERT_EQ(actual.size(), expected.size()) << name << ": line count";
}

} // namespace golden
