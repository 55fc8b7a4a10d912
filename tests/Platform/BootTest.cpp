// Runs the real program in a scratch folder and reads what it logged.
#include "Foundation/Version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
  int status;
  std::string out;
};

Outcome RunMofu(const std::string& folder, const std::string& arguments,
                const char* videoDriver = "dummy") {
  // The event loop runs until the window is closed; an empty test script closes it at once.
  std::ofstream(folder + "/quit.script").flush();
  std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=" + videoDriver +
                        " " MOFU_BINARY " SCRIPT=quit.script " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr) {
    out += buffer;
  }
  int status = pipe != nullptr ? pclose(pipe) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct BootFixture : ::testing::Test {
  void SetUp() override {
    char pattern[] = "/tmp/velmora-boot-XXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override {
    chmod(folder.c_str(), 0700);
    std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string folder;
};

TEST_F(BootFixture, NormalStartLogsToTheFileBesideTheProgram) {
  std::ofstream(folder + "/config.xml") << "<CONFIG><ROOTFOLDER value='/tmp'/></CONFIG>";
  Outcome run = RunMofu(folder, "");
  EXPECT_EQ(run.status, 0) << run.out;
  std::string log = ReadFile(folder + "/mofu.log");
  EXPECT_NE(log.find(std::string("[SYSTEM] ") + Version::kText + " starting\n"),
            std::string::npos)
      << log;
  // The configuration is read before the log file is open: its lines reach the file all the
  // same, and nothing is printed.
  EXPECT_NE(log.find("[CONFIG] Got value for ROOTFOLDER=/tmp\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[CONFIG] Got config path=./config.xml\n"), std::string::npos) << log;
  EXPECT_EQ(run.out, "");
}

TEST_F(BootFixture, UnwritableLogFileSendsEveryLineToStandardOutput) {
  // A folder where the log file should be cannot be opened for writing, even by root, which
  // is how a read-only program folder looks to the program.
  ASSERT_EQ(mkdir((folder + "/mofu.log").c_str(), 0700), 0);
  Outcome run = RunMofu(folder, "");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("[CONFIG] Got config path=./config.xml (logger uninit)"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(std::string("[SYSTEM] ") + Version::kText + " starting (logger uninit)"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("[SYSTEM] Shutting down (logger uninit)"), std::string::npos)
      << run.out;
}

TEST_F(BootFixture, WithoutAVideoDeviceTheProgramSaysSoAndFails) {
  Outcome run = RunMofu(folder, "", "nosuchdriver");
  EXPECT_NE(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("mofu: could not initialise SDL"), std::string::npos) << run.out;
  EXPECT_NE(ReadFile(folder + "/mofu.log").find("[*ERROR*] Could not initialise SDL"),
            std::string::npos);
}

// The command line keeps the tools' conventions; KEY=value arguments stay configuration keys.
TEST_F(BootFixture, TheCommandLineKeepsTheToolsConventions) {
  struct Case {
    const char* arguments;
    int status;
    std::string firstLine; // of the output, both streams together
  };
  const Case cases[] = {
      {"--help", 0, "Usage: mofu [OPTION]... [KEY=VALUE]..."},
      {"-h", 0, "Usage: mofu [OPTION]... [KEY=VALUE]..."},
      {"--version", 0, std::string("mofu (Velmora) ") + Version::kNumber},
      {"--frobnicate", 2, "mofu: unknown option '--frobnicate'"},
      {"--version=2", 2, "mofu: option '--version' takes no value"},
      {"--root", 2, "mofu: option '--root' needs a value"},
      {"stray", 2, "mofu: unexpected argument 'stray'"},
  };
  for (const Case& c : cases) {
    Outcome run = RunMofu(folder, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.out;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.firstLine) << c.arguments;
  }
  // --root DIR, --root=DIR and ROOTFOLDER=DIR set the same key.
  for (const char* arguments : {"--root /tmp/a", "--root=/tmp/a", "ROOTFOLDER=/tmp/a"}) {
    Outcome run = RunMofu(folder, arguments);
    EXPECT_EQ(run.status, 0) << arguments << ": " << run.out;
    EXPECT_NE(ReadFile(folder + "/mofu.log").find("ROOTFOLDER=/tmp/a"), std::string::npos)
        << arguments;
  }
}

// A scripted session that goes wrong ends with exit status 3 and says why on standard error,
// so that test scripts and CI catch it.
TEST_F(BootFixture, AScriptThatGoesWrongEndsWithItsOwnExitStatus) {
  struct Case {
    const char* name;
    std::string script; // written as bad.script; empty: no such file
    std::string message;
  };
  const Case cases[] = {
      {"missing", "", "mofu: script bad.script"},
      {"unreadable line", "100 frobnicate A\n", "mofu: script bad.script"},
      {"capture nowhere", "100 capture /nonexistent/folder/shot\n",
       "mofu: script line 1: could not capture /nonexistent/folder/shot"},
      {"a folder", "folder", "mofu: script bad.script"},
  };
  for (const Case& c : cases) {
    std::remove((folder + "/bad.script").c_str());
    rmdir((folder + "/bad.script").c_str());
    if (c.script == "folder") {
      ASSERT_EQ(mkdir((folder + "/bad.script").c_str(), 0700), 0);
    } else if (!c.script.empty()) {
      std::ofstream(folder + "/bad.script") << c.script;
    }
    Outcome run = RunMofu(folder, "SCRIPT=bad.script");
    EXPECT_EQ(run.status, 3) << c.name << ": " << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.name << ": " << run.out;
  }
  // A script that runs to its end is a success.
  std::ofstream(folder + "/good.script") << "100 press A\n200 release A\n";
  Outcome run = RunMofu(folder, "SCRIPT=good.script");
  EXPECT_EQ(run.status, 0) << run.out;
}

} // namespace
