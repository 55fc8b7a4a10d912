// Reading test scripts.
#include "Platform/TestScript.h"

#include <gtest/gtest.h>

// A plain time is absolute and a time with + counts from the step before. The seven steps land at
// 0, 120, 500, 500, 510, 530 and 535.
TEST(TestScript, StepsWithAbsoluteAndRelativeTimes) {
  TestScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("# a comment\n"
                           "0 press A\n"
                           "\n"
                           "+120 release A   # after the press\n"
                           "500 press key:0:space\n"
                           "+0 capture out/screen\n"
                           "+10 stall 700\n"
                           "+20 quit\n"
                           "+5 end\n",
                           error))
      << error;
  const std::vector<TestScript::Step>& steps = script.GetSteps();
  // Nine lines give seven steps, as the comment line and the blank line make none.
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[6].action, TestScript::END);
  EXPECT_EQ(steps[6].time, 535);
  EXPECT_EQ(steps[0].time, 0);
  EXPECT_EQ(steps[0].action, TestScript::PRESS);
  EXPECT_EQ(steps[0].argument, "A");
  EXPECT_EQ(steps[1].time, 120);
  EXPECT_EQ(steps[1].action, TestScript::RELEASE);
  // Skipped lines still count: comment 1, press 2, blank 3, release 4.
  EXPECT_EQ(steps[1].line, 4);
  EXPECT_EQ(steps[2].time, 500);
  // The argument is kept whole, colons included, and the trailing comment on the line before it is
  // not part of any argument.
  EXPECT_EQ(steps[2].argument, "key:0:space");
  EXPECT_EQ(steps[3].time, 500);
  EXPECT_EQ(steps[3].action, TestScript::CAPTURE);
  // A stall takes real time only: the next step is 20 ms after it on the script's clock.
  EXPECT_EQ(steps[4].time, 510);
  EXPECT_EQ(steps[4].action, TestScript::STALL);
  EXPECT_EQ(steps[4].milliseconds, 700);
  EXPECT_EQ(steps[5].time, 530);
  EXPECT_EQ(steps[5].action, TestScript::QUIT);
}

// Parsing must fail and leave a message that counts lines from 1. An absolute time may repeat the
// last one but not fall below it, and 9999999999 is refused because it exceeds a 32-bit integer.
// The number after stall takes neither a sign nor a unit.
TEST(TestScript, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"0 press A\n10x press B\n", "line 2: bad time \"10x\""},
      {"100 press A\n50 release A\n", "line 2: time goes back"},
      {"0 press a\n", "line 1: no console key or source path \"a\""},
      {"0 jump A\n", "line 1: unknown action \"jump\""},
      {"0 capture\n", "line 1: capture needs a file name"},
      {"0 quit now\n", "line 1: quit takes no argument"},
      {"0 end now\n", "line 1: end takes no argument"},
      {"0 press A B\n", "line 1: unexpected \"B\""},
      {"+ press A\n", "line 1: bad time \"+\""},
      {"9999999999 press A\n", "line 1: bad time \"9999999999\""},
      {"0 stall\n", "line 1: stall needs a number of milliseconds"},
      {"0 stall +5\n", "line 1: stall needs a number of milliseconds"},
      {"0 stall 5ms\n", "line 1: stall needs a number of milliseconds"},
  };
  for (const Case& c : cases) {
    // A fresh script and error text per case, so no message carries over.
    TestScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}
