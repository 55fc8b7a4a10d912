// Runs the real program in a scratch folder and reads what it logged.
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
  EXPECT_NE(log.find("[SYSTEM] Velmora starting\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[CONFIG] Got value for ROOTFOLDER=/tmp\n"), std::string::npos) << log;
  // The configuration is read before the log file exists, so its first lines are on stdout.
  EXPECT_NE(run.out.find("[CONFIG] Got config path=./config.xml (logger uninit)"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("Velmora starting"), std::string::npos) << run.out;
}

TEST_F(BootFixture, UnwritableLogFileSendsEveryLineToStandardOutput) {
  // A folder where the log file should be cannot be opened for writing, even by root, which
  // is how a read-only program folder looks to the program.
  ASSERT_EQ(mkdir((folder + "/mofu.log").c_str(), 0700), 0);
  Outcome run = RunMofu(folder, "");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("[SYSTEM] Velmora starting (logger uninit)"), std::string::npos)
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

} // namespace
