/*
 * Follows a log line from the static Trace calls to the logger that receives it, or to standard
 * output when none is set. The logger is one pointer on the shared Trace instance, so the fixture
 * and the no-logger test keep what SetLogger returns and put it back. The rest covers FileLogger
 * as such a receiver and the error lines a failed assertion sends along the same route.
 */
#include "System/Console/FileLogger.h"
#include "System/Console/Trace.h"
#include "System/Console/n_assert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Capture : Trace::Logger {
  // Storing a std::string copies the text, so a captured line stays valid whatever the caller does
  // with its buffer.
  void AddLine(const char* line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

struct TraceFixture : ::testing::Test {
  void SetUp() override { previous = Trace::GetInstance()->SetLogger(&capture); }
  // Runs before the fixture's members are destroyed, so Trace never keeps a pointer to a dead
  // capture.
  void TearDown() override { Trace::GetInstance()->SetLogger(previous); }
  Capture capture;
  Trace::Logger* previous = nullptr;
};

TEST_F(TraceFixture, LinesCarryTheirCategory) {
  Trace::Log("CONFIG", "Got config path=%s", "./config.xml");
  Trace::Debug("Mapping config");
  Trace::Error("Invalid mode: %s", "x");
  EXPECT_EQ(capture.lines, (std::vector<std::string>{"[CONFIG] Got config path=./config.xml",
                                                     "[-D-] Mapping config",
                                                     "[*ERROR*] Invalid mode: x"}));
}

TEST_F(TraceFixture, OverlongLinesAreCutAtTheBuffer) {
  std::string huge(10000, 'x');
  Trace::Log("BIG", "%s", huge.c_str());
  ASSERT_EQ(capture.lines.size(), 1u);
  // Uncut, the line would have 10006 characters, 6 of them the prefix. One place of kLineSize goes
  // to the terminating zero.
  EXPECT_EQ(capture.lines[0].size(), static_cast<size_t>(Trace::kLineSize - 1));
  EXPECT_EQ(capture.lines[0].substr(0, 7), "[BIG] x");
}

TEST(Trace, WithoutLoggerLinesGoToStandardOutput) {
  Trace::Logger* previous = Trace::GetInstance()->SetLogger(nullptr);
  ::testing::internal::CaptureStdout();
  Trace::Log("CONFIG", "Got config path=%s", "./config.xml");
  std::string out = ::testing::internal::GetCapturedStdout();
  Trace::GetInstance()->SetLogger(previous);
  EXPECT_EQ(out, "[CONFIG] Got config path=./config.xml (logger uninit)\n");
}

TEST(FileLogger, InitEmptiesTheFileAndEachLineIsAppended) {
  const char* name = "filelogger_test.log";
  {
    // The inner block closes this stream, so the old text is in the file before Init opens it.
    std::ofstream old(name);
    old << "from an earlier run\n";
  }
  FileLogger logger{Path(name)};
  ASSERT_TRUE(logger.Init().Succeeded());
  logger.AddLine("[A] one");
  logger.AddLine("[B] two");
  // The logger is still alive here, so the test passes only if AddLine has already pushed its text
  // out to the file.
  std::ifstream in(name);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "[A] one\n[B] two\n");
  std::remove(name);
}

TEST(FileLogger, UnwritableFileFailsWithItsMessage) {
  FileLogger logger{Path("/nonexistent-folder/mofu.log")};
  Result result = logger.Init();
  EXPECT_TRUE(result.Failed());
  EXPECT_EQ(result.GetMessage(), "Failed to open log file");
}

struct StdErrLogger : Trace::Logger {
  // EXPECT_DEATH matches its pattern against the standard error of the dying process, so the lines
  // have to go there.
  void AddLine(const char* line) override { std::fprintf(stderr, "%s\n", line); }
};

TEST(NAssertDeathTest, ReportsTheLastTwentyCharactersOfTheFile) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // Static because Trace still points at it after the test body returns.
  static StdErrLogger logger;
  Trace::GetInstance()->SetLogger(&logger);
  // 30 characters, of which the last 20 are reported.
  EXPECT_DEATH(__NAssert("x > 0", "sources/Model/abcdefghijkl.cpp", 42),
               "\\[\\*ERROR\\*\\] Assertion failed: x > 0\n"
               "\\[\\*ERROR\\*\\]   >> file \\[del/abcdefghijkl.cpp\\]\n"
               "\\[\\*ERROR\\*\\]   >> line 42");
  // A name shorter than 20 characters is reported whole: this one has 9.
  EXPECT_DEATH(__NAssert("y", "short.cpp", 7), "file \\[short.cpp\\]");
}

} // namespace
