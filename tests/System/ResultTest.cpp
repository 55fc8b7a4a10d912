/*
 * Checks how a Result reports success, how it renders a chain of causes as text, and that copying
 * or assigning one moves the cause out of the source.
 */
#include "System/Console/Result.h"

#include <gtest/gtest.h>

namespace {

TEST(Result, NoErrorIsASuccess) {
  Result ok = Result::NoError;
  EXPECT_TRUE(ok.Succeeded());
  EXPECT_EQ(ok.GetDescription(), "success");
}

TEST(Result, CauseChainRendersOneLinePerCause) {
  Result root("Could not create path /a (errno:13)");
  Result middle(root, "/a");
  Result top(middle, "Could not create project");
  EXPECT_TRUE(top.Failed());
  EXPECT_EQ(top.GetDescription(),
            "Could not create project\n>>>> /a\n>>>> Could not create path /a (errno:13)");
}

TEST(Result, CopyTakesOverTheCause) {
  Result cause("disk full");
  Result failure(cause, "save failed");
  Result copy = failure;
  // The source keeps its own message but loses the cause, so after a series of copies just the
  // last holder renders the chain.
  EXPECT_FALSE(failure.HasCause());
  EXPECT_EQ(failure.GetDescription(), "save failed");
  EXPECT_EQ(copy.GetDescription(), "save failed\n>>>> disk full");
  Result assigned("x");
  assigned = copy;
  EXPECT_FALSE(copy.HasCause());
  EXPECT_EQ(assigned.GetDescription(), "save failed\n>>>> disk full");
}

} // namespace
