/*
 * Pins down how a variable converts between its stored type and the integer, float, bool and text
 * forms, malformed text and out-of-range choices included. Most cases set a value through one form
 * and read it through another, so the pairing of setter and getter is what is tested. The later
 * tests attach an observer, whose own change during a notification is stored without a second one,
 * and look variables up in a container.
 */
#include "Foundation/FourCC.h"
#include "Foundation/Variables/VariableContainer.h"
#include "Foundation/Variables/WatchedVariable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

const char* const kInterpolations[] = {"none", "linear"};

TEST(Variable, IntegerConversions) {
  Variable v("volume", FourCC("VOLM"), 5);
  // The first character goes into the lowest byte: V 0x56, O 0x4F, L 0x4C, M 0x4D.
  EXPECT_EQ(v.GetID(), 0x4D4C4F56u);
  struct {
    const char* text;
    int expected;
  } cases[] = {{"12abc", 12}, {"abc", 0}, {"  -42", -42}, {"+7", 7}, {"99999999999", INT32_MAX}};
  // A leading number is read and the rest dropped, text without one gives 0, and a number too
  // large for an int stops at INT32_MAX instead of wrapping.
  for (auto& c : cases) {
    v.SetString(c.text);
    EXPECT_EQ(v.GetInt(), c.expected) << c.text;
  }
  v.SetInt(-3);
  EXPECT_STREQ(v.GetString(), "-3");
  EXPECT_FLOAT_EQ(v.GetFloat(), -3.0f);
  EXPECT_TRUE(v.GetBool());
  // Conversion cuts toward zero, so -2.75 gives -2, not -3.
  v.SetFloat(-2.75f);
  EXPECT_EQ(v.GetInt(), -2);
  v.Reset();
  EXPECT_EQ(v.GetInt(), 5);
}

TEST(Variable, GetStringBufferIsOverwrittenByTheNextCall) {
  Variable v("tempo", FourCC("TMPO"), 120);
  // Both calls return the same pointer, so a caller that keeps a text across calls has to copy it.
  const char* first = v.GetString();
  v.SetInt(7);
  const char* second = v.GetString();
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "7");
}

TEST(Variable, FloatConversionsIgnoreTheLocale) {
  Variable v("f", 0, 2.75f);
  EXPECT_EQ(v.GetInt(), 2);
  EXPECT_STREQ(v.GetString(), "2.750000");
  // Reading "1.3" and printing "%f" must not depend on a locale whose decimal separator is
  // a comma; fall back to the C locale when none is installed.
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied because later setlocale calls may overwrite the string it returned.
  std::string saved = old != nullptr ? old : "C";
  bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr ||
               std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
  v.SetString("1.3");
  EXPECT_FLOAT_EQ(v.GetFloat(), 1.3f);
  v.SetFloat(0.5f);
  EXPECT_STREQ(v.GetString(), "0.500000");
  std::setlocale(LC_ALL, saved.c_str());
  if (!comma) {
    GTEST_LOG_(INFO) << "no comma locale installed; checked under C only";
  }
}

TEST(Variable, BoolConversions) {
  Variable v("b", 0, false);
  struct {
    const char* text;
    bool expected;
  } cases[] = {{"true", true}, {"yes", true}, {"1", true}, {"false", false}, {"False", true}};
  // The match is case-sensitive: "False" is not taken as false and reads as true.
  for (auto& c : cases) {
    v.SetString(c.text);
    EXPECT_EQ(v.GetBool(), c.expected) << c.text;
  }
  v.SetBool(true);
  EXPECT_STREQ(v.GetString(), "true");
  EXPECT_EQ(v.GetInt(), 1);
}

TEST(Variable, ChoiceMatchesByCaseInsensitivePrefix) {
  Variable v("interpol", FourCC("INTP"), kInterpolations, 2, 0);
  struct {
    const char* text;
    int expected;
  } cases[] = {{"LINEAR", 1}, {"lin", 1}, {"linx", -1}, {"None", 0}, {"", 0}};
  // The text must be a prefix of an entry, not the reverse: "lin" finds "linear", while "linx"
  // goes past it and gives -1.
  for (auto& c : cases) {
    v.SetString(c.text);
    EXPECT_EQ(v.GetInt(), c.expected) << c.text;
  }
  v.SetString("linx");
  EXPECT_STREQ(v.GetString(), "(null)");
  // An index is stored unchecked: 5 lies outside the two entries and reads back as 5, but its text
  // is "(null)".
  v.SetInt(5);
  EXPECT_EQ(v.GetInt(), 5);
  EXPECT_STREQ(v.GetString(), "(null)");
}

TEST(Variable, ChoiceSkipsEmptySlots) {
  const char* const list[] = {nullptr, "bassy"};
  Variable v("mode", 0, list, 2, 0);
  v.SetString("b");
  EXPECT_EQ(v.GetInt(), 1);
  v.SetInt(0);
  EXPECT_STREQ(v.GetString(), "(null)");
}

TEST(Variable, TextVariable) {
  Variable v("name", 0, "kick.wav");
  EXPECT_EQ(v.GetInt(), 0);
  EXPECT_FALSE(v.GetBool());
  v.SetInt(12);
  EXPECT_STREQ(v.GetString(), "12");
  v.SetFloat(1.5f);
  EXPECT_STREQ(v.GetString(), "1.500000");
  v.Reset();
  EXPECT_STREQ(v.GetString(), "kick.wav");
}

TEST(Variable, CopyFromTakesTypeAndValueButNotTheName) {
  Variable choice("interpol", 1, kInterpolations, 2, 1);
  Variable target("other", 2, 0);
  target.CopyFrom(choice);
  EXPECT_EQ(target.GetType(), Variable::CHAR_LIST);
  EXPECT_STREQ(target.GetString(), "linear");
  EXPECT_STREQ(target.GetName(), "other");
  EXPECT_EQ(target.GetID(), 2u);
}

struct CountingObserver : I_Observer {
  void Update(Observable& subject, void*) override {
    updates++;
    // Changing the variable again from inside its notification does not nest.
    static_cast<WatchedVariable&>(subject).SetInt(99, true);
  }
  int updates = 0;
};

TEST(WatchedVariable, NotifiesUnlessDisabledAndNeverNests) {
  WatchedVariable v("start", FourCC("STRT"), 0);
  CountingObserver observer;
  v.AddObserver(observer);
  v.SetInt(1, false);
  EXPECT_EQ(observer.updates, 0);
  v.SetInt(2, true);
  EXPECT_EQ(observer.updates, 1);
  // The observer's own write took effect, though it raised no second notification.
  EXPECT_EQ(v.GetInt(), 99);

  // The switch is static, not tied to one variable; left off, it would silence later tests.
  WatchedVariable::Disable();
  v.SetInt(3, true);
  EXPECT_EQ(observer.updates, 1);
  EXPECT_EQ(v.GetInt(), 3);
  WatchedVariable::Enable();
  v.SetInt(4, true);
  EXPECT_EQ(observer.updates, 2);
}

TEST(VariableContainer, FindsByIdentifierAndExactName) {
  VariableContainer container;
  container.Insert(new Variable("tempo", FourCC("TMPO"), 138));
  container.Insert(new Variable("tempo", FourCC("TMP2"), 1));
  ASSERT_NE(container.FindVariable("tempo"), nullptr);
  // Two variables share this name; the lookup gives the one inserted first.
  EXPECT_EQ(container.FindVariable("tempo")->GetInt(), 138);
  EXPECT_EQ(container.FindVariable("Tempo"), nullptr);
  EXPECT_EQ(container.FindVariable(FourCC("TMP2"))->GetInt(), 1);
  EXPECT_EQ(container.FindVariable(FourCC("NONE")), nullptr);
}

} // namespace
