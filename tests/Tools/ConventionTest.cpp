// The command-line conventions every program of the build keeps: -h/--help on standard output
// with exit status 0, --version, "--opt=value" and "--opt value", unknown options and stray
// arguments refused with exit status 2 and a message on standard error.
#include "Foundation/Version.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

using namespace tooltest;

namespace {

// One row of the table: the program run with these arguments must end with this status and open
// with this line on the chosen stream.
struct Convention {
  std::string program;
  std::vector<std::string> arguments;
  // 0 for help and version, 2 for a command line that is refused, 1 for one that is accepted but
  // names a folder that does not exist.
  int status;
  bool onStandardOutput; // where the first line goes; the other stream stays empty
  // Compared whole, not as a prefix, so a change of wording in a program has to be repeated in its
  // row.
  std::string firstLine;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Convention;
// it then describes a row in failure messages instead of dumping its bytes. A path such as
// build/mofu-render with --help prints "mofu-render --help". Without a slash rfind gives npos, and
// npos + 1 wraps to 0, so the whole string is kept.
void PrintTo(const Convention& c, std::ostream* out) {
  *out << c.program.substr(c.program.rfind('/') + 1);
  for (const std::string& argument : c.arguments) {
    *out << " " << argument;
  }
}

// Adds no set-up or shared state; it only ties the row type to the test below.
class Conventions : public ::testing::TestWithParam<Convention> {};

TEST_P(Conventions, ExitStatusStreamAndFirstLine) {
  const Convention& c = GetParam();
  // One run supplies the status and both streams, so the checks below all describe the same
  // process.
  const ToolResult run = RunTool(c.program, c.arguments);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  if (c.onStandardOutput) {
    EXPECT_EQ(run.FirstOut(), c.firstLine);
    // The silent stream is checked too: help must not leave noise on standard error, and a refusal
    // must not put words where a caller expects output.
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(run.FirstErr(), c.firstLine);
    EXPECT_EQ(run.out, "");
  }
  // Status 1 is left out because the command line itself was understood: "--loops=2 /nonexistent"
  // fails at the folder, and no hint is required of it.
  if (c.status == 2) {
    // Every refusal says where to look next.
    const std::string name = c.program.substr(c.program.rfind('/') + 1);
    // Searched for anywhere in the text, since the first line is already taken by the message
    // itself. The name comes from the path that was run, so the hint has to match the executable's
    // file name.
    EXPECT_NE(run.err.find("Try '" + name + " --help'."), std::string::npos) << run.err;
  }
}

// The build has to define both macros as string literals holding the paths of the programs.
const std::string kRender = MOFU_RENDER_TOOL;
const std::string kProject = MOFU_PROJECT_TOOL;
// A std::string, because the rows join it to a literal with +, which two character pointers would
// not allow. Taking it from Version keeps the --version rows right when the number changes.
const std::string kVersion = Version::kNumber;

// gtest numbers the rows by position, so a row inserted in the middle renames the tests after it.
// Several rows pin down precedence: --help wins even after a folder, and "info /nonexistent
// --log=yes" ends with 2, not 1, because options are checked before the folder is looked for. The
// rows with status 1 need /nonexistent to be absent from the machine.
INSTANTIATE_TEST_SUITE_P(
    Tools, Conventions,
    ::testing::Values(
        Convention{kRender,
                   {"--help"},
                   0,
                   true,
                   "Usage: mofu-render [OPTION]... PROJECT_FOLDER [KEY=VALUE]..."},
        Convention{kRender,
                   {"-h"},
                   0,
                   true,
                   "Usage: mofu-render [OPTION]... PROJECT_FOLDER [KEY=VALUE]..."},
        Convention{kRender,
                   {"folder", "--help"},
                   0,
                   true,
                   "Usage: mofu-render [OPTION]... PROJECT_FOLDER [KEY=VALUE]..."},
        Convention{kRender, {"--version"}, 0, true, "mofu-render (Velmora) " + kVersion},
        Convention{kRender, {}, 2, false, "mofu-render: no project folder given"},
        Convention{kRender,
                   {"--frobnicate", "folder"},
                   2,
                   false,
                   "mofu-render: unknown option '--frobnicate'"},
        Convention{kRender, {"-Z", "folder"}, 2, false, "mofu-render: unknown option '-Z'"},
        Convention{kRender,
                   {"folder", "other"},
                   2,
                   false,
                   "mofu-render: unexpected argument 'other': only one project folder can be "
                   "rendered at a time"},
        Convention{kRender,
                   {"folder", "--loops"},
                   2,
                   false,
                   "mofu-render: option '--loops' needs a value"},
        Convention{
            kRender, {"--version=2"}, 2, false, "mofu-render: option '--version' takes no value"},
        // Both spellings of a value reach the option: here they fail at the folder, not at
        // the command line.
        Convention{kRender,
                   {"--loops=2", "/nonexistent"},
                   1,
                   false,
                   "mofu-render: no project folder at /nonexistent"},
        Convention{kRender,
                   {"--loops", "2", "/nonexistent"},
                   1,
                   false,
                   "mofu-render: no project folder at /nonexistent"},
        Convention{kProject,
                   {"--help"},
                   0,
                   true,
                   "Usage: mofu-project [OPTION]... info FOLDER [KEY=VALUE]..."},
        Convention{kProject,
                   {"-h"},
                   0,
                   true,
                   "Usage: mofu-project [OPTION]... info FOLDER [KEY=VALUE]..."},
        Convention{kProject, {"--version"}, 0, true, "mofu-project (Velmora) " + kVersion},
        Convention{kProject, {}, 2, false, "mofu-project: no command given: info or resave"},
        Convention{kProject,
                   {"frobnicate", "x"},
                   2,
                   false,
                   "mofu-project: unknown command 'frobnicate': info or resave"},
        Convention{kProject, {"info"}, 2, false, "mofu-project: info needs a FOLDER"},
        Convention{kProject, {"info", "a", "b"}, 2, false, "mofu-project: unexpected argument 'b'"},
        Convention{
            kProject, {"resave", "a"}, 2, false, "mofu-project: resave needs a FOLDER and OUT"},
        Convention{kProject,
                   {"--frobnicate", "info", "x"},
                   2,
                   false,
                   "mofu-project: unknown option '--frobnicate'"},
        Convention{kProject,
                   {"info", "/nonexistent", "--log=yes"},
                   2,
                   false,
                   "mofu-project: option '--log' takes no value"},
        Convention{kProject,
                   {"info", "/nonexistent", "LEGACYDOWNSAMPLING=YES"},
                   1,
                   false,
                   "mofu-project: Project folder not found: /nonexistent"}));

} // namespace
