/*
 * Writes small config.xml files and compares what Config makes of them, of command-line arguments
 * and of raw bytes. A Config reads the file while it is being constructed, through the installed
 * FileSystem and the "bin" alias, so a test must call Write before it declares its Config. The
 * alias, the file system and the trace logger are shared by the whole process, which is why the
 * fixture and the logging test put back what later tests would trip over.
 */
#include "Platform/Posix/UnixFileSystem.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each test builds its own Config from a config.xml in a scratch folder of its own named by
// "bin", so tests running in parallel never read each other's file.
struct ConfigFixture : ::testing::Test {
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // Config reads it. A second call replaces the contents.
  void Write(const std::string& xml) { std::ofstream(folder + "/config.xml") << xml; }
  void SetUp() override {
    // The configuration is read through the file system, as at start-up.
    if (FileSystem::GetInstance() == nullptr) {
      FileSystem::Install(new UnixFileSystem());
    }
    // mkdtemp writes the folder's name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/velmora-config-XXXXXX";
    folder = mkdtemp(pattern);
    Path::SetAlias("bin", folder.c_str());
  }
  void TearDown() override {
    // rmdir takes only an empty folder, so the file goes first. Tests that wrote none just get an
    // ignored error.
    std::remove((folder + "/config.xml").c_str());
    rmdir(folder.c_str());
    Path::SetAlias("bin", ".");
  }
  std::string folder;
};

TEST_F(ConfigFixture, ReadsValueThenVALUEAndEitherRoot) {
  Write("<CONFIG><INVERT value='YES'/><VOLUME VALUE='80abc'/><BOTH value='a' VALUE='b'/>"
        "<EMPTY value=''/><NONE other='x'/><NESTED value='1'><CHILD value='2'/></NESTED>"
        "</CONFIG>");
  Config config;
  EXPECT_STREQ(config.GetValue("INVERT"), "YES");
  EXPECT_EQ(config.FindVariable("VOLUME")->GetInt(), 80);
  EXPECT_STREQ(config.GetValue("BOTH"), "a");
  // An empty value is still a value; null is kept for an element with neither attribute, like
  // NONE.
  ASSERT_NE(config.GetValue("EMPTY"), nullptr);
  EXPECT_STREQ(config.GetValue("EMPTY"), "");
  EXPECT_EQ(config.GetValue("NONE"), nullptr);
  // Only direct children of the root become keys.
  EXPECT_EQ(config.GetValue("CHILD"), nullptr);
  EXPECT_EQ(config.GetValue("invert"), nullptr);

  Write("<QZCONFIG><KEYDELAY value='250'/></QZCONFIG>");
  Config legacy;
  EXPECT_STREQ(legacy.GetValue("KEYDELAY"), "250");

  Write("<OTHER><KEYDELAY value='250'/></OTHER>");
  Config foreign;
  EXPECT_EQ(foreign.Size(), 0);
}

struct LineCapture : Trace::Logger {
  void AddLine(const char* line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

TEST_F(ConfigFixture, MissingOrMalformedFileGivesNoKeys) {
  LineCapture log;
  Trace::Logger* previous = Trace::GetInstance()->SetLogger(&log);
  Config missing;
  EXPECT_EQ(missing.Size(), 0);
  // A malformed file says where the parser stopped and why, before the usual line.
  Write("<CONFIG>\n  <INVERT value='YES'>\n</CONFIG");
  log.lines.clear();
  Config malformed;
  // Put back before the first ASSERT, which would return and leave the trace holding a destroyed
  // logger.
  Trace::GetInstance()->SetLogger(previous);
  EXPECT_EQ(malformed.Size(), 0);
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[1].rfind("[CONFIG] config.xml line 3: Error=XML_ERROR_", 0), 0u)
      << log.lines[1];
  EXPECT_EQ(log.lines[2], "[CONFIG] No (bad?) config.xml");
}

TEST_F(ConfigFixture, ArgumentsOverrideTheFirstKeyOrAddNewOnes) {
  Write("<CONFIG><INVERT value='YES'/><INVERT value='MAYBE'/></CONFIG>");
  Config config;
  // Leading dashes are dropped, the split is at the first '=', an argument without one is ignored,
  // and "=YES" sets the key with an empty name.
  const char* argv[] = {"mofu", "INVERT=NO", "--ROOTFOLDER=/mnt/music", "KEYDELAY",
                        "=YES", "-A=b=c"};
  config.ProcessArguments(6, const_cast<char**>(argv));
  EXPECT_STREQ(config.GetValue("INVERT"), "NO");
  EXPECT_STREQ(config.GetValue("ROOTFOLDER"), "/mnt/music");
  EXPECT_EQ(config.GetValue("KEYDELAY"), nullptr);
  EXPECT_STREQ(config.GetValue(""), "YES");
  EXPECT_STREQ(config.GetValue("A"), "b=c");
  // The second INVERT of the file is still there, untouched, behind the first.
  int inverts = 0;
  for (auto* node = config.Head(); node != nullptr; node = node->next) {
    if (std::strcmp(node->item->GetName(), "INVERT") == 0) {
      inverts++;
    }
  }
  EXPECT_EQ(inverts, 2);
}

TEST_F(ConfigFixture, NumericKeysAreHeldInTheirRange) {
  Write("<CONFIG><LOW value='-2147483648'/><HIGH value='99999999999'/><IN value='250'/>"
        "<TEXT value='abc'/></CONFIG>");
  Config config;
  struct {
    const char* key;
    int expected;
  } cases[] = {{"LOW", 0}, {"HIGH", 60000}, {"IN", 250}, {"TEXT", 0}, {"ABSENT", 500}};
  for (auto& c : cases) {
    EXPECT_EQ(config.GetIntValue(c.key, 500, 0, 60000), c.expected) << c.key;
  }
}

TEST_F(ConfigFixture, ReadDocumentSurvivesGarbage) {
  Config config;
  const char garbage[] = "\x00\xff<CONFIG><<<>>";
  // The length is passed because the data begins with a zero byte, where a C string would end.
  config.ReadDocument(garbage, sizeof(garbage));
  EXPECT_EQ(config.Size(), 0);
}

} // namespace
