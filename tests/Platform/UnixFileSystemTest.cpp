/*
 * Exercises the Unix file system and the path, listing and copy helpers built on it against real
 * files. Each test works in its own temporary folder, which is removed afterwards. Files are
 * prepared and read back with standard streams, so the code under test is not checked by itself.
 * Error messages are part of what is tested: a logger that collects trace lines replaces the
 * current one for the length of a test. The file system object is shared by the whole process and
 * installed only if there is none yet.
 */
#include "Platform/Posix/UnixFileSystem.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Dir.h"
#include "System/FileSystem/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Capture : Trace::Logger {
  // The text is copied into a string, so it stays valid after the call.
  void AddLine(const char* line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// A scratch folder per test, with the Unix file system installed.
struct FileSystemFixture : ::testing::Test {
  void SetUp() override {
    // Left installed for later tests; TearDown doesn't take it out.
    if (FileSystem::GetInstance() == nullptr) {
      FileSystem::Install(new UnixFileSystem());
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/velmora-fs-XXXXXX";
    folder = mkdtemp(pattern);
    previous = Trace::GetInstance()->SetLogger(&capture);
  }
  void TearDown() override {
    // The capturing logger is a member of the fixture, so the old one has to be back before the
    // fixture is destroyed.
    Trace::GetInstance()->SetLogger(previous);
    std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string File(const std::string& name) const { return folder + "/" + name; }
  void Write(const std::string& name, const std::string& content) const {
    // The temporary stream closes at the end of the statement, so the content is in the file when
    // Write returns. An existing file is replaced.
    std::ofstream(File(name), std::ios::binary) << content;
  }
  // A missing file reads as an empty string, the same as an empty file.
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> List(const char* pattern) const {
    std::unique_ptr<I_Dir> dir(FileSystem::GetInstance()->OpenDir(folder.c_str()));
    dir->GetContent(pattern);
    std::vector<std::string> names;
    for (auto* node = dir->Head(); node != nullptr; node = node->next) {
      names.push_back(node->item->GetName());
    }
    // Directory order is not defined, so the names are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  FileSystem& fs() { return *FileSystem::GetInstance(); }

  std::string folder;
  Capture capture;
  Trace::Logger* previous = nullptr;
};

TEST_F(FileSystemFixture, OpenReadsWritesAndRejectsOtherModes) {
  std::unique_ptr<I_File> out(fs().Open(File("a.bin").c_str(), "w"));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Write("hello", 1, 5), 5);
  out->Printf("-%d", 42);
  // Closed before the file is opened again, so that buffered text has reached it.
  EXPECT_TRUE(out->Close());

  std::unique_ptr<I_File> in(fs().Open(File("a.bin").c_str(), "r"));
  ASSERT_NE(in, nullptr);
  // The second argument follows the stdio values: 2 counts from the end, 0 from the start. "hello"
  // and "-42" make 8 bytes.
  in->Seek(0, 2);
  EXPECT_EQ(in->Tell(), 8);
  in->Seek(1, 0);
  char buffer[16] = {};
  // Asks for 16 bytes but only 7 are left after position 1. The zeroed buffer ends the text for
  // the comparison below.
  EXPECT_EQ(in->Read(buffer, 1, sizeof(buffer)), 7);
  EXPECT_STREQ(buffer, "ello-42");
  in->Close();

  // Append is refused by its mode, although the file exists.
  EXPECT_EQ(fs().Open(File("a.bin").c_str(), "a"), nullptr);
  EXPECT_EQ(capture.lines.back(), "[*ERROR*] Invalid mode: a");
  EXPECT_EQ(fs().Open(File("missing").c_str(), "r"), nullptr);
}

TEST_F(FileSystemFixture, ListsMatchingEntriesInTheirOwnCaseWhateverTheirLength) {
  Write("Kick.WAV", "");
  Write("kick.aif", "");
  std::string longName(200, 'n');
  longName += ".wav";
  Write(longName, "");
  // The pattern ignores case while the names keep theirs. The long name has 204 characters and
  // must come back uncut.
  EXPECT_EQ(List("*.wav"), (std::vector<std::string>{"Kick.WAV", longName}));
  std::vector<std::string> all = List("*");
  // The three files plus the folder's own two dot entries.
  EXPECT_EQ(all.size(), 5u);
  EXPECT_NE(std::find(all.begin(), all.end(), "."), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), ".."), all.end());

  // OpenDir still returns an object for a missing folder; the failure shows in GetContent, as an
  // empty list and a trace line.
  std::unique_ptr<I_Dir> dir(fs().OpenDir(File("nothing-here").c_str()));
  dir->GetContent("*");
  EXPECT_EQ(dir->Size(), 0);
  EXPECT_EQ(capture.lines.back(), "[*ERROR*] Failed to open " + File("nothing-here"));
}

TEST_F(FileSystemFixture, ListSortedGivesEveryEntryByPathAndNoneForAMissingFolder) {
  Write("b.wav", "");
  Write("a", "");
  ASSERT_EQ(mkdir(File("C").c_str(), 0755), 0);
  Write("C.wav", "");
  std::vector<std::string> names;
  for (const Path& entry : FileSystemService::ListSorted(Path(folder))) {
    names.push_back(entry.GetName());
  }
  // The test does not sort here, so the order is that of ListSorted: by byte value, with the dot
  // before capitals and capitals before small letters. The subfolder C is listed like a file.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "C", "C.wav", "a", "b.wav"}));
  EXPECT_TRUE(FileSystemService::ListSorted(Path(File("nothing-here"))).empty());
}

TEST_F(FileSystemFixture, ListingEntriesJoinTheFolderWithOneSlash) {
  Write("x.wav", "");
  // Simply adding a slash and the name would give two slashes here.
  std::string withSlash = folder + "/";
  std::unique_ptr<I_Dir> dir(fs().OpenDir(withSlash.c_str()));
  dir->GetContent("*.wav");
  ASSERT_EQ(dir->Size(), 1);
  EXPECT_EQ(dir->Head()->item->GetText(), folder + "/x.wav");
}

TEST_F(FileSystemFixture, MakeDirDeleteAndFileTypes) {
  EXPECT_TRUE(fs().MakeDir(File("sub").c_str()).Succeeded());
  struct stat info;
  ASSERT_EQ(stat(File("sub").c_str(), &info), 0);
  // Access for the owner only, which a usual umask such as 022 does not change.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  Result again = fs().MakeDir(File("sub").c_str());
  EXPECT_TRUE(again.Failed());
  // 17 is EEXIST on Linux: an existing folder counts as a failure, so callers that accept one must
  // check first.
  EXPECT_EQ(again.GetMessage(), "Could not create path " + File("sub") + " (errno:17)");

  Write("f", "x");
  EXPECT_EQ(fs().GetFileType(File("f").c_str()), FT_FILE);
  EXPECT_EQ(fs().GetFileType(File("sub").c_str()), FT_DIR);
  // A device is neither file nor folder and gets the same answer as a path that doesn't exist.
  EXPECT_EQ(fs().GetFileType("/dev/null"), FT_NONE);
  EXPECT_EQ(fs().GetFileType(File("none").c_str()), FT_NONE);
  // Delete serves for files and for empty folders alike.
  fs().Delete(File("f").c_str());
  fs().Delete(File("sub").c_str());
  EXPECT_EQ(fs().GetFileType(File("f").c_str()), FT_NONE);
  EXPECT_EQ(fs().GetFileType(File("sub").c_str()), FT_NONE);
}

TEST_F(FileSystemFixture, PathCachesItsKindFromTheFirstQuery) {
  Path path(File("later"));
  // This query fixes the answer. Creating the file afterwards doesn't change it, and a copy of the
  // path takes the stale answer along, so code that changes the disk needs a new Path to see the
  // result.
  EXPECT_FALSE(path.Exists());
  Write("later", "x");
  EXPECT_FALSE(path.IsFile());
  EXPECT_TRUE(Path(File("later")).IsFile());
  Path copy(path);
  EXPECT_FALSE(copy.Exists());
}

TEST_F(FileSystemFixture, CopyCopiesLargeFilesExactly) {
  std::string content;
  for (int i = 0; i < 10000; i++) {
    // Stepping by 7 runs through all 256 byte values, zero and line ends included, so a copy that
    // treats the data as text would show.
    content += static_cast<char>(i * 7);
  }
  Write("src", content);
  EXPECT_TRUE(FileSystemService::Copy(Path(File("src")), Path(File("dst"))));
  EXPECT_EQ(Read("dst"), content);
  EXPECT_EQ(capture.lines[0], "[FS] FileSystemService::Copy " + File("src") + " to " + File("dst"));
}

TEST_F(FileSystemFixture, CopyFromAMissingSourceLeavesTheDestinationAlone) {
  EXPECT_FALSE(FileSystemService::Copy(Path(File("missing")), Path(File("x"))));
  // A failed copy must not leave an empty destination behind.
  EXPECT_EQ(fs().GetFileType(File("x").c_str()), FT_NONE);
  // The source has to be opened before the destination, since opening that for writing would
  // already have emptied this file.
  Write("keep", "precious");
  EXPECT_FALSE(FileSystemService::Copy(Path(File("missing")), Path(File("keep"))));
  EXPECT_EQ(Read("keep"), "precious");
  EXPECT_EQ(capture.lines.back(), "[FS] src open fail");
}

TEST_F(FileSystemFixture, CopyToAnUnwritableDestinationFails) {
  Write("src", "abc");
  // The parent folders do not exist, so the source opens and the destination fails, which the
  // trace line tells apart.
  EXPECT_FALSE(FileSystemService::Copy(Path(File("src")), Path(File("no/such/dir"))));
  EXPECT_EQ(capture.lines.back(), "[FS] dst open fail");
}

TEST_F(FileSystemFixture, RenameReplacesTheDestination) {
  Write("new", "2");
  Write("old", "1");
  EXPECT_TRUE(fs().Rename(File("new").c_str(), File("old").c_str()));
  EXPECT_EQ(Read("old"), "2");
  // A rename without a source must not remove the destination first.
  EXPECT_FALSE(fs().Rename(File("gone").c_str(), File("old").c_str()));
  EXPECT_EQ(Read("old"), "2");
}

} // namespace
