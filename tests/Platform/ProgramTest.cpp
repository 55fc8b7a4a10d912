// The real program driven by test scripts under the dummy video driver: key presses travel
// from SDL's queue to the window, the screen is captured, closing the window ends it.
#include "Foundation/Version.h"
#include "PngRead.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + folder_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ + "/" + name) << text;
  }
  std::string Read(const std::string& name) {
    std::vector<uint8_t> bytes = ReadFileBytes(folder_ + "/" + name);
    return std::string(bytes.begin(), bytes.end());
  }
  // Runs the program in the folder (its "bin:"), answering its exit status.
  int Run(const std::string& arguments) {
    std::string command = "cd '" + folder_ + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                          MOFU_BINARY + " " + arguments + " >output.txt 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Count(const std::string& text, const std::string& line) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string l; std::getline(lines, l);) {
      count += l == line ? 1 : 0;
    }
    return count;
  }
  std::string folder_;
};

} // namespace

TEST_F(ProgramTest, ScriptedKeysReachTheWindowAndTheScreenIsCaptured) {
  Write("config.xml", "<CONFIG><BACKGROUND value=\"203040\"/><KEY_START value=\"s\"/></CONFIG>");
  Write("mapping.xml", "<MAPPINGS><MAP src=\"key:0:x\" dst=\"/event/a\"/></MAPPINGS>");
  Write("script.txt", "0 press A\n"
                      "+50 release A\n"
                      "+50 press key:0:x\n"
                      "+50 release key:0:x\n"
                      "+50 press START\n"
                      "+50 release START\n"
                      "+50 press RIGHT\n"
                      "+650 release RIGHT\n"
                      "+50 capture screen\n"
                      "+10 quit\n");
  ASSERT_EQ(Run("SCRIPT=script.txt DUMPEVENT=YES"), 0) << Read("output.txt");
  std::string log = Read("mofu.log");
  EXPECT_EQ(Count(log, "[EVENT] key(left ctrl):1"), 1) << log;
  EXPECT_EQ(Count(log, "[EVENT] key(left ctrl):0"), 1);
  EXPECT_EQ(Count(log, "[MAPPING] Attached /event/a to key:0:x"), 1);
  EXPECT_EQ(Count(log, "[MAPPING] Attached /event/start to key:0:s"), 1);
  // A from its default key and from the mapping file, START from the configured key.
  EXPECT_EQ(Count(log, "[-D-] Window event 9 button 6 held 040"), 2);
  EXPECT_EQ(Count(log, "[-D-] Window event 8 button 6 held 000"), 2);
  EXPECT_EQ(Count(log, "[-D-] Window event 9 button 8 held 100"), 1);
  // RIGHT held for 0.65 s on the script's clock: the press, then repeats 500, 530 ... 650 ms
  // after it, the last one due as the key is released.
  EXPECT_EQ(Count(log, "[-D-] Window event 9 button 2 held 004"), 7);
  EXPECT_EQ(Count(log, "[-D-] Window event 8 button 2 held 000"), 1);
  EXPECT_EQ(Count(log, "[EVENT] SDEM:PostQuitMessage()"), 1);

  // The selection dialog over the empty screen, listing the program's folder: only "..".
  std::istringstream text(Read("screen.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 60u);
  EXPECT_EQ(lines[3], "     [..]" + std::string(31, ' '));
  // The banner, the program's name and version, centred on the 40 columns.
  const std::string banner = Version::kText;
  const size_t left = (40 - banner.size()) / 2;
  EXPECT_EQ(lines[28], std::string(left, ' ') + banner + std::string(40 - left - banner.size(), ' '));
  // The frame in colour 3, inverted.
  EXPECT_EQ(lines[30].substr(2, 36), std::string(36, 'd'));
  int width, height;
  std::vector<uint32_t> pixels = ReadCapturePng(folder_ + "/screen.png", width, height);
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 240);
  ASSERT_EQ(pixels.size(), 320u * 240u);
  // Outside the frame the configured background.
  EXPECT_EQ(pixels[0], 0x203040u);
  EXPECT_EQ(pixels[239 * 320 + 319], 0x203040u);
}

// Time in a scripted session is the script's: a machine that stalls while a key is held
// makes no repeat that the script's times do not make.
TEST_F(ProgramTest, HeldKeysRepeatOnTheScriptsClockWhateverTheMachineDoes) {
  Write("script.txt", "0 press RIGHT\n"
                      "+10 stall 700\n"
                      "+80 release RIGHT\n" // held 90 ms: no repeat
                      "+100 press LEFT\n"
                      "+10 stall 1000\n"
                      "+590 release LEFT\n" // held 600 ms: repeats at 500, 530, 560, 590
                      "+10 quit\n");
  ASSERT_EQ(Run("SCRIPT=script.txt"), 0) << Read("output.txt");
  std::string log = Read("mofu.log");
  EXPECT_EQ(Count(log, "[SCRIPT] stall 700 ms"), 1) << log;
  EXPECT_EQ(Count(log, "[-D-] Window event 9 button 2 held 004"), 1) << log;
  EXPECT_EQ(Count(log, "[-D-] Window event 8 button 2 held 000"), 1);
  EXPECT_EQ(Count(log, "[-D-] Window event 9 button 0 held 001"), 5) << log;
  EXPECT_EQ(Count(log, "[-D-] Window event 8 button 0 held 000"), 1);
}

TEST_F(ProgramTest, WithoutDumpEventKeysAreNotLogged) {
  Write("script.txt", "0 press B\n+20 release B\n");
  ASSERT_EQ(Run("SCRIPT=script.txt"), 0) << Read("output.txt");
  std::string log = Read("mofu.log");
  EXPECT_EQ(log.find("key(left alt)"), std::string::npos);
  EXPECT_EQ(Count(log, "[-D-] Window event 9 button 5 held 020"), 1) << log;
  // The end of the script closes the window.
  EXPECT_EQ(Count(log, "[EVENT] SDEM:PostQuitMessage()"), 1);
}

TEST_F(ProgramTest, ABadScriptEndsTheProgramWithItsLine) {
  Write("script.txt", "0 press A\n10 jump B\n");
  EXPECT_EQ(Run("SCRIPT=script.txt"), 3);
  EXPECT_NE(Read("output.txt").find("line 2: unknown action \"jump\""), std::string::npos)
      << Read("output.txt");
}
