// Command stepping, group jumps and help texts for the editors.
#include "Player/CommandList.h"
#include "Foundation/FourCC.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string Name(uint32_t code) {
  return FourCCText(code);
}

// Packs the first character into the low byte by shifting in from the last one: "HOP " becomes
// 0x20504F48. The loop reads four characters, so a shorter text would be read past its end.
uint32_t Code(const char* text) {
  uint32_t code = 0;
  for (int i = 3; i >= 0; i--) {
    code = code << 8 | static_cast<uint8_t>(text[i]);
  }
  return code;
}
} // namespace

TEST(CommandList, StepsThroughTheTableAndStopsAtItsEnds) {
  struct Case {
    const char* code;
    const char* next;
    const char* previous;
  };
  // At either end a step returns the code it was given, and so does a code outside the table, such
  // as XXXX. ARPG steps back to itself, not to "----".
  const Case cases[] = {
      {"----", "ARPG", "----"}, {"ARPG", "CRSH", "ARPG"}, {"CRSH", "DLAY", "ARPG"},
      {"HOP ", "IRTG", "GROV"}, {"PAN ", "PFIN", "MDPG"}, {"VOLM", "VOLM", "TMPO"},
      {"XXXX", "XXXX", "XXXX"},
  };
  for (const Case& c : cases) {
    const uint32_t code = Code(c.code);
    EXPECT_EQ(Name(CommandList::NextCommand(code)), c.next) << c.code;
    EXPECT_EQ(Name(CommandList::PreviousCommand(code)), c.previous) << c.code;
  }
}

TEST(CommandList, JumpsBetweenGroupsOfTheSameFirstLetter) {
  struct Case {
    const char* code;
    const char* next;
    const char* previous;
  };
  // Going back lands on the first command of the group before: VOLM gives TABL, though a single
  // step back gives TMPO. FXYZ jumps by its first letter alone, just as FLTR does.
  const Case cases[] = {
      {"----", "ARPG", "----"}, {"ARPG", "CRSH", "ARPG"}, {"FLTR", "GROV", "DLAY"},
      {"FXYZ", "GROV", "DLAY"}, {"GROV", "HOP ", "FBMX"}, {"TMPO", "VOLM", "STOP"},
      {"VOLM", "VOLM", "TABL"}, {"PTCH", "RTRG", "MDCC"}, {"ZZZZ", "ZZZZ", "ZZZZ"},
  };
  for (const Case& c : cases) {
    const uint32_t code = Code(c.code);
    EXPECT_EQ(Name(CommandList::NextCommandGroup(code)), c.next) << c.code;
    EXPECT_EQ(Name(CommandList::PreviousCommandGroup(code)), c.previous) << c.code;
  }
}

TEST(CommandList, HelpLinesKeepTheirExactTexts) {
  const char* const* lope = CommandList::GetHelp(FourCC("LPOF"));
  EXPECT_STREQ(lope[0], "LooP OFset: Shift both");
  EXPECT_STREQ(lope[1], "the loop start & loop "); // the trailing blank belongs to it
  EXPECT_STREQ(lope[2], "end values aaaa digits");
  EXPECT_STREQ(CommandList::GetHelp(FourCC("PFIN"))[1], "fine tune to ");
  EXPECT_STREQ(CommandList::GetHelp(FourCC("DLAY"))[2], "");
  // The empty command and an unknown code must give empty strings for every line; EXPECT_STREQ
  // would not accept a null pointer as "".
  for (int line = 0; line < CommandList::kHelpLines; line++) {
    EXPECT_STREQ(CommandList::GetHelp(FourCC("----"))[line], "");
    EXPECT_STREQ(CommandList::GetHelp(FourCC("QQQQ"))[line], "");
  }
  // These two checks pin the table's order: a command added after VOLM or before HOP fails one of
  // them.
  EXPECT_EQ(CommandList::IndexOf(FourCC("VOLM")), CommandList::kCount - 1);
  EXPECT_EQ(CommandList::GetCode(10), FourCC("HOP "));
}
