/*
 * Resolves paths through aliases, takes them apart and matches names against wildcard patterns.
 * Aliases live in one table shared by all tests of the process, so each test sets those it relies
 * on instead of counting on what an earlier one left.
 */
#include "System/FileSystem/FileSystem.h"
#include "System/FileSystem/Path.h"

#include <gtest/gtest.h>

namespace {

TEST(Path, ResolvesNestedAliases) {
  Path::SetAlias("bin", ".");
  Path::SetAlias("root", "/mnt");
  Path::SetAlias("project", "/mnt/mofu_x");
  Path::SetAlias("samples", "project:samples");
  EXPECT_EQ(Path("root:songs/a").GetPath(), "/mnt/songs/a");
  EXPECT_EQ(Path("bin:").GetPath(), "./");
  EXPECT_EQ(Path("bin:config.xml").GetPath(), "./config.xml");
  // Resolved in two steps: "samples:" gives "project:samples", then "project:" gives
  // "/mnt/mofu_x".
  EXPECT_EQ(Path("samples:kick.wav").GetPath(), "/mnt/mofu_x/samples/kick.wav");
  EXPECT_EQ(Path("/dev/ttyS1").GetPath(), "/dev/ttyS1");
  // "c" is not an alias here, so the drive prefix stays as it is.
  EXPECT_EQ(Path("c:\\songs\\a").GetPath(), "c:\\songs\\a");
  EXPECT_EQ(Path("c:\\songs\\a").GetCanonicalPath(), "c:/songs/a");
  Path::SetAlias("root", "/media");
  EXPECT_EQ(Path("root:x").GetPath(), "/media/x");
}

TEST(Path, SelfReferringAliasDoesNotHang) {
  Path::SetAlias("loop", "loop:again");
  std::string resolved = Path("loop:x").GetPath();
  // Only the prefix is compared, so the number of expansions before giving up is left open.
  EXPECT_EQ(resolved.substr(0, 5), "loop:");
}

TEST(Path, NamesParentsAndDescent) {
  Path::SetAlias("project", "/mnt/mofu_x");
  Path::SetAlias("samples", "project:samples");
  EXPECT_EQ(Path("root:x/song").GetName(), "song");
  // A slash in first place stays part of the name.
  EXPECT_EQ(Path("/song").GetName(), "/song");
  EXPECT_EQ(Path("/mnt/a/").GetName(), "");
  EXPECT_EQ(Path("/mnt/a/b").GetParent().GetText(), "/mnt/a");
  EXPECT_EQ(Path("/mnt/a/b/").GetParent().GetText(), "/mnt/a");
  EXPECT_EQ(Path("abc").GetParent().GetText(), "abc");
  EXPECT_EQ(Path("samples:").Descend("kick.wav").GetText(), "/mnt/mofu_x/samples/kick.wav");
  EXPECT_EQ(Path("/mnt").Descend("a").GetText(), "/mnt/a");
}

TEST(Path, MatchesLowerCasedNamesAndComparesWithoutCase) {
  // The name is lower-cased but the pattern is not, so patterns have to be written in lower case.
  EXPECT_TRUE(Path("/x/Kick.WAV").Matches("*.wav"));
  EXPECT_FALSE(Path("/x/kick.aif").Matches("*.wav"));
  EXPECT_LT(Path("/x/alpha").Compare(Path("/X/BETA")), 0);
  EXPECT_EQ(Path("/x/Same").Compare(Path("/X/same")), 0);
}

TEST(Wildcard, Patterns) {
  struct {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"*", "", true},           {"*", "anything", true},     {"*.wav", ".wav", true},
      {"*.wav", "a.wav.bak", false}, {"**a", "bba", true},     {"?", "", false},
      {"a?c", "abc", true},      {"a?c", "ac", false},        {"[!a]*", "bass.wav", true},
      {"[!a]*", "amen.wav", false}, {"[a-c]x", "bx", true},   {"[a-c]x", "dx", false},
      {"[-a]x", "-x", true},     {"[a-]x", "-x", true},       {"[]]", "]", true},
      {"[ab", "[ab", true},      {"abc", "ABC", false},       {"*b*b*", "abxbx", true},
      {"mofu_*", "mofu_", true}, {"*.sf2", "bank.sf2", true}, {"a*b", "ab", true},
  };
  for (auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.matches) << c.pattern << " vs " << c.text;
  }
}

} // namespace
