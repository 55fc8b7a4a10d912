// Source path resolution and the four kinds of SDL-fed sources.
#include "ControlsFixtures.h"
#include "Controls/ButtonControllerSource.h"
#include "Controls/ControllerService.h"
#include "Controls/HatControllerSource.h"
#include "Controls/JoystickControllerSource.h"
#include "Controls/KeyboardControllerSource.h"

#include <gtest/gtest.h>

namespace {

class CountingObserver : public I_Observer {
public:
  void Update(Observable&, void*) override { count++; }
  int count = 0;
};

// The service is shared by all tests. Sources enter it when they are built and leave when they are
// destroyed, so sources local to a test do not reach the next one.
ControllerService& Service() { return *ControllerService::GetInstance(); }

} // namespace

// A path reads class, then index or source name, then channel. The hat source sits between the two
// button sources to show that an index counts only sources of its own class.
TEST(ControllerService, IndexCountsSourcesOfAClassAndNamesSelectOne) {
  ButtonControllerSource first("buttonJoy0");
  HatControllerSource hats("hatJoy0");
  ButtonControllerSource second("buttonJoy1");
  EXPECT_EQ(Service().GetChannel("but:0:3"), first.GetChannel("3"));
  // An empty index selects the first source, like 0.
  EXPECT_EQ(Service().GetChannel("but::3"), first.GetChannel("3"));
  EXPECT_EQ(Service().GetChannel("but:1:3"), second.GetChannel("3"));
  EXPECT_EQ(Service().GetChannel("but:buttonJoy1:3"), second.GetChannel("3"));
  EXPECT_EQ(Service().GetChannel("but:2:3"), nullptr);
  EXPECT_EQ(Service().GetChannel("but:buttonJoy7:3"), nullptr);
  // All that follows the second colon is the channel name, so a hat channel keeps its own colon:
  // "0:2".
  EXPECT_EQ(Service().GetChannel("hat:0:0:2"), hats.GetChannel("0:2"));
  EXPECT_EQ(Service().GetChannel("but"), nullptr);
  EXPECT_EQ(Service().GetChannel("but:0"), nullptr);
  // No keyboard source exists in this test, so the class itself is unknown.
  EXPECT_EQ(Service().GetChannel("key:0:space"), nullptr);
}

TEST(ControllerService, DestroyedSourcesLeaveTheRegistry) {
  {
    // The inner block ends the source's life before the second lookup.
    ButtonControllerSource gone("buttonJoy0");
    EXPECT_NE(Service().GetChannel("but:0:1"), nullptr);
  }
  EXPECT_EQ(Service().GetChannel("but:0:1"), nullptr);
}

TEST(KeyboardSource, ChannelsByKeyName) {
  FakeEventManager events;
  KeyboardControllerSource keyboard("keyboard", events);
  Channel* space = Service().GetChannel("key:0:space");
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(keyboard.GetChannel("space"), space);
  EXPECT_STREQ(space->GetName(), "space");
  EXPECT_EQ(keyboard.GetChannel("no such key"), nullptr);
  // "unknown key" is the name of code 0, which is no key.
  EXPECT_EQ(keyboard.GetChannel("unknown key"), nullptr);
  CountingObserver heard;
  space->AddObserver(heard);
  keyboard.SetKey(11, true);
  EXPECT_EQ(space->GetValue(), 1.0f);
  // A repeated press is no change, code 12 is another key, and -1 and 100000 lie outside the key
  // codes and are ignored. The count therefore stays at 1.
  keyboard.SetKey(11, true);
  keyboard.SetKey(12, true);
  keyboard.SetKey(-1, true);
  keyboard.SetKey(100000, true);
  EXPECT_EQ(heard.count, 1);
  space->RemoveObserver(heard);
}

TEST(ButtonSource, ChannelNumbers) {
  ButtonControllerSource buttons("buttonJoy0");
  EXPECT_NE(buttons.GetChannel("0"), nullptr);
  // Buttons run from 0 to 24; 25 is the first one refused.
  EXPECT_NE(buttons.GetChannel("24"), nullptr);
  EXPECT_EQ(buttons.GetChannel("25"), nullptr);
  EXPECT_EQ(buttons.GetChannel("-1"), nullptr);
  // The number is read up to the first character that is not a digit.
  EXPECT_EQ(buttons.GetChannel("7x"), buttons.GetChannel("7"));
  // Has no channel, so the call must do nothing.
  buttons.SetButton(25, true);
  buttons.SetButton(4, true);
  EXPECT_EQ(buttons.GetChannel("4")->GetValue(), 1.0f);
}

TEST(JoystickSource, AxisThresholds) {
  JoystickControllerSource axes("axisJoy0");
  Channel* negative = axes.GetChannel("2-");
  Channel* positive = axes.GetChannel("2+");
  ASSERT_NE(negative, nullptr);
  ASSERT_NE(positive, nullptr);
  // Without a sign the negative direction is meant.
  EXPECT_EQ(axes.GetChannel("2"), negative);
  EXPECT_EQ(axes.GetChannel("x+"), nullptr);
  EXPECT_EQ(axes.GetChannel(""), nullptr);
  struct Case {
    float value;
    float negative;
    float positive;
  };
  // A direction is down only beyond 0.5: at exactly 0.5 or -0.5 both channels are 0. The last
  // value lies slightly below -1, as the lowest 16-bit axis reading divided by 32767 does, and
  // must still give 1.
  const Case cases[] = {
      {-1.0f, 1, 0}, {-0.51f, 1, 0}, {-0.5f, 0, 0}, {0.0f, 0, 0},
      {0.5f, 0, 0},  {0.51f, 0, 1},  {1.0f, 0, 1},  {-32768.0f / 32767.0f, 1, 0},
  };
  for (const Case& c : cases) {
    axes.SetAxis(2, c.value);
    EXPECT_EQ(negative->GetValue(), c.negative) << c.value;
    EXPECT_EQ(positive->GetValue(), c.positive) << c.value;
  }
  // From full left to full right in one event: both directions change and both notify.
  axes.SetAxis(2, -1.0f);
  CountingObserver heardNegative, heardPositive;
  negative->AddObserver(heardNegative);
  positive->AddObserver(heardPositive);
  // A single call has to release the negative channel and press the positive one, so each observer
  // hears exactly one change.
  axes.SetAxis(2, 1.0f);
  EXPECT_EQ(heardNegative.count, 1);
  EXPECT_EQ(heardPositive.count, 1);
  axes.SetAxis(10, -1.0f);
  negative->RemoveObserver(heardNegative);
  positive->RemoveObserver(heardPositive);
}

TEST(HatSource, DirectionsFromBits) {
  HatControllerSource hats("hatJoy0");
  // Directions and hats both count from 0, and 4 is refused for either.
  EXPECT_EQ(hats.GetChannel("0:4"), nullptr);
  EXPECT_EQ(hats.GetChannel("4:0"), nullptr);
  EXPECT_EQ(hats.GetChannel("0:"), nullptr);
  // The character between hat and direction is skipped without being checked.
  EXPECT_EQ(hats.GetChannel("1x3"), hats.GetChannel("1:3"));
  Channel* up = hats.GetChannel("1:0");
  Channel* right = hats.GetChannel("1:1");
  Channel* down = hats.GetChannel("1:2");
  Channel* left = hats.GetChannel("1:3");
  // Bits 1, 2, 4 and 8 stand for directions 0 to 3: up, right, down, left. Two bits at once make a
  // diagonal.
  hats.SetHat(1, 1 | 2);
  EXPECT_EQ(up->GetValue(), 1.0f);
  EXPECT_EQ(right->GetValue(), 1.0f);
  EXPECT_EQ(down->GetValue(), 0.0f);
  EXPECT_EQ(left->GetValue(), 0.0f);
  // Each call sets all four directions anew, so the bits now missing release up and right.
  hats.SetHat(1, 4 | 8);
  EXPECT_EQ(up->GetValue(), 0.0f);
  EXPECT_EQ(right->GetValue(), 0.0f);
  EXPECT_EQ(down->GetValue(), 1.0f);
  EXPECT_EQ(left->GetValue(), 1.0f);
  // A hat number out of range is dropped and must not spill over to hat 0.
  hats.SetHat(4, 1);
  EXPECT_EQ(hats.GetChannel("0:0")->GetValue(), 0.0f);
}
