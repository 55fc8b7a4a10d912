// mofu-project run as a musician runs it: its report of the golden project (compared with
// the committed report, regenerated with VELMORA_UPDATE_GOLDEN=1), its re-save, and its
// one-line failures.
#include "ModelTestSupport.h"

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

using namespace ModelTest;

namespace {

std::string DataDir() {
  const char* data = std::getenv("VELMORA_TEST_DATA");
  return data != nullptr ? data : VELMORA_TEST_DATA_DIR;
}

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun Tool(const std::string& arguments, const TempDir& dir) {
  std::string out = dir.Sub("stdout");
  std::string err = dir.Sub("stderr");
  std::string command = std::string("'") + MOFU_PROJECT_TOOL + "' " + arguments + " >'" + out +
                        "' 2>'" + err + "'";
  int status = std::system(command.c_str());
  return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

// A listing of a folder's files with their content, to see that nothing changed.
std::string Snapshot(const std::string& folder) {
  std::string listing = folder + ".listing";
  std::string command = "cd '" + folder + "' && find . -type f | sort | xargs md5sum > '" +
                        listing + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::string text = ReadFile(listing);
  std::remove(listing.c_str());
  return text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

} // namespace

TEST(ProjectTool, InfoReportsTheGoldenProject) {
  TempDir dir;
  std::string folder = dir.Sub("mofu_golden");
  MakeDir(folder);
  ASSERT_EQ(std::system(("cp -r '" + DataDir() + "/model/golden/.' '" + folder + "'").c_str()), 0);
  std::string before = Snapshot(folder);
  ToolRun run = Tool("info '" + folder + "'", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Snapshot(folder), before);
  std::string report = run.out;
  ReplaceAll(report, folder, "GOLDEN");
  std::string golden = DataDir() + "/model/golden-info.json";
  const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    WriteText(golden, report);
  }
  EXPECT_EQ(report, ReadFile(golden));
  EXPECT_NE(report.find("\"version\": 130"), std::string::npos);
  EXPECT_NE(report.find("\"tableRatio\": 2"), std::string::npos);
}

TEST(ProjectTool, ResaveWritesTheSaveFileElsewhere) {
  TempDir dir;
  std::string folder = dir.Sub("mofu_golden");
  MakeDir(folder);
  ASSERT_EQ(std::system(("cp -r '" + DataDir() + "/model/golden/.' '" + folder + "'").c_str()), 0);
  std::string before = Snapshot(folder);
  ToolRun run = Tool("resave '" + folder + "' '" + dir.Sub("copy.dat") + "'", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.Sub("copy.dat")), ReadFile(DataDir() + "/model/golden/mofusav.dat"));
  EXPECT_EQ(Snapshot(folder), before);
  ToolRun inside = Tool("resave '" + folder + "' '" + folder + "/mofusav.dat'", dir);
  EXPECT_NE(inside.status, 0);
  EXPECT_EQ(Snapshot(folder), before);
}

TEST(ProjectTool, FailuresExitNonZeroWithOneLine) {
  TempDir dir;
  MakeDir(dir.Sub("broken"));
  WriteText(dir.Sub("broken/mofusav.dat"), "\x01\x02garbage");
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"info '" + dir.Sub("absent") + "'", "mofu-project: Project folder not found: "},
      {"info '" + dir.Sub("broken") + "'", "mofu-project: Could not read the save file "},
      {"resave '" + dir.Sub("broken") + "' '" + dir.Sub("out.dat") + "'",
       "mofu-project: Could not read the save file "},
  };
  for (const Case& c : cases) {
    ToolRun run = Tool(c.arguments, dir);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_FALSE(FileExists(dir.Sub("out.dat")));
  EXPECT_EQ(Tool("", dir).status, 2);
  EXPECT_EQ(Tool("frobnicate x", dir).status, 2);
}

TEST(ProjectTool, AFolderWithoutSaveFileIsANewProjectWithDefaultSamples) {
  TempDir dir;
  MakeDir(dir.Sub("new/samples"));
  WriteFile(dir.Sub("new/samples/one.wav"), SawWav(321));
  WriteText(dir.Sub("new/samples/bad \"q\".wav"), "RIFF");
  ToolRun run = Tool("info '" + dir.Sub("new") + "'", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"saveFile\": false"), std::string::npos);
  EXPECT_NE(run.out.find("\"end\": \"321\""), std::string::npos);
  EXPECT_NE(run.out.find("\"file\": \"bad \\\"q\\\".wav\""), std::string::npos);
  EXPECT_NE(run.out.find("\"reason\": \"WAV header cut short\""), std::string::npos);
  EXPECT_FALSE(FileExists(dir.Sub("new/mofusav.dat")));
}
