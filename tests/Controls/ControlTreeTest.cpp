// The control tree, its adapters and the mapping file.
#include "ControlsFixtures.h"
#include "Controls/ButtonControllerSource.h"
#include "Controls/ControlRoom.h"
#include "Controls/KeyboardControllerSource.h"
#include "Controls/MultiChannelAdapter.h"

#include <gtest/gtest.h>

namespace {

class CountingObserver : public I_Observer {
public:
  void Update(Observable&, void*) override { count++; }
  int count = 0;
};

// Counts the node itself and everything below it, so a root with /event and /event/a gives 3.
int CountNodes(ControlNode& node) {
  int count = 1;
  for (auto* n = node.Head(); n != nullptr; n = n->next) {
    count += CountNodes(*n->item);
  }
  return count;
}

// The second element has another name and still counts, while the one without a dst is passed
// over. The load succeeds with two sources on the node.
const char kTwoSources[] = R"(<MAPPINGS>
  <MAP src="key:0:space" dst="/event/a"/>
  <ANYNAME src="but:0:3" dst="/event/a"/>
  <MAP src="key:0:up" />
</MAPPINGS>)";

} // namespace

TEST(ControlTree, GetNodeBuildsInnerNodesAndAnswersTheFullPath) {
  ControlRoom room;
  AssignableControlNode* node = room.GetNode("/mixer/volume/increase");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetPath(), "/mixer/volume/increase");
  // A second call finds the node that the first one created.
  EXPECT_EQ(room.GetNode("/mixer/volume/increase"), node);
  // The nodes on the way to the leaf were created with it, as inner nodes.
  EXPECT_EQ(room.FindNode("/mixer/volume", false)->GetKind(), ControlNode::INNER);
  // An inner node carries no value.
  EXPECT_EQ(room.GetNode("/mixer/volume"), nullptr);
  EXPECT_EQ(room.FindNode("", false), nullptr);
}

TEST(ControlTree, MapNodeRejectsInnerAndUnknownNodesWithoutGrowingTheTree) {
  FakeEventManager events;
  KeyboardControllerSource keyboard("keyboard", events);
  ControlRoom room;
  room.GetNode("/event/a");
  // Taken once /event/a exists, so any node that a rejected mapping creates shows up as a
  // difference.
  int before = CountNodes(room);
  KeptLines log;
  // /event exists but is an inner node, and /event/nothing does not exist. Both answer 0 and log
  // the same kind of line.
  EXPECT_EQ(room.MapNode("/event", "key:0:space"), 0);
  EXPECT_EQ(room.MapNode("/event/nothing", "key:0:space"), 0);
  EXPECT_TRUE(log.Has("[*ERROR*] Trying to map unknown node /event"));
  EXPECT_TRUE(log.Has("[*ERROR*] Trying to map unknown node /event/nothing"));
  EXPECT_EQ(CountNodes(room), before);
  // An empty source does nothing and succeeds; a source without a channel still answers 1.
  EXPECT_EQ(room.MapNode("/event/a", ""), 1);
  EXPECT_EQ(room.MapNode("/event/a", "key:0:no such key"), 1);
  EXPECT_TRUE(log.Has("[-D-] Failed to attach /event/a to key:0:no such key"));
  EXPECT_EQ(room.MapNode("/event/a", "key:0:space"), 1);
  EXPECT_TRUE(log.Has("[MAPPING] Attached /event/a to key:0:space"));
}

TEST(ControlTree, MappingFileWithTwoSourcesOnOneNode) {
  FakeEventManager events;
  KeyboardControllerSource keyboard("keyboard", events);
  ButtonControllerSource buttons("buttonJoy0");
  ControlRoom room;
  AssignableControlNode* a = room.GetNode("/event/a");
  CountingObserver heard;
  a->AddObserver(heard);
  // The length leaves out the string's closing zero.
  ASSERT_EQ(room.LoadMappingText(kTwoSources, sizeof(kTwoSources) - 1, "test"), 1);
  // The sources do not attach to the node directly: an adapter named after the last part of the
  // path joins them and is the node's one source.
  auto* adapter = dynamic_cast<MultiChannelAdapter*>(a->GetSource());
  ASSERT_NE(adapter, nullptr);
  EXPECT_STREQ(adapter->GetName(), "a-adapter");
  EXPECT_EQ(adapter->Size(), 2);

  // Either source presses the node.
  keyboard.SetKey(11, true);
  EXPECT_EQ(a->GetValue(), 1.0f);
  keyboard.SetKey(11, false);
  EXPECT_EQ(a->GetValue(), 0.0f);
  buttons.SetButton(3, true);
  EXPECT_EQ(a->GetValue(), 1.0f);
  // Key down, key up, button down: one notification for each change of the node's value.
  EXPECT_EQ(heard.count, 3);

  // Both down, one released: the node is released, and the other source is told so.
  keyboard.SetKey(11, true);
  // The node is already at 1, so a second press changes nothing and is not announced.
  EXPECT_EQ(heard.count, 3);
  buttons.SetButton(3, false);
  EXPECT_EQ(a->GetValue(), 0.0f);
  EXPECT_EQ(keyboard.GetChannel("space")->GetValue(), 0.0f);
  EXPECT_EQ(heard.count, 4);
  // The observer is declared after the room and destroyed before it, so it has to be taken off the
  // node first.
  a->RemoveObserver(heard);
}

TEST(ControlTree, MappingFileFailures) {
  ControlRoom room;
  KeptLines log;
  // Well-formed XML under the wrong root gets its own message. The text that breaks off inside a
  // tag is reported like a bad file, under the name passed in.
  const char noRoot[] = "<OTHER><MAP src=\"key:0:space\" dst=\"/event/a\"/></OTHER>";
  EXPECT_EQ(room.LoadMappingText(noRoot, sizeof(noRoot) - 1, "x"), 0);
  EXPECT_TRUE(log.Has("[*ERROR*] No master node for mappings"));
  const char broken[] = "<MAPPINGS><MAP";
  EXPECT_EQ(room.LoadMappingText(broken, sizeof(broken) - 1, "bin:mapping.xml"), 0);
  EXPECT_TRUE(log.Has("[MAPPING] No (bad?) mapping file (bin:mapping.xml)"));
  EXPECT_EQ(room.LoadMapping("/nonexistent/mapping.xml"), 0);
}

TEST(ControlTree, BindingASourceAlreadyDownSetsTheNodeSilently) {
  FakeEventManager events;
  KeyboardControllerSource keyboard("keyboard", events);
  ControlRoom room;
  AssignableControlNode* a = room.GetNode("/event/a");
  CountingObserver heard;
  a->AddObserver(heard);
  Channel* space = keyboard.GetChannel("space");
  // Puts the key down before any mapping exists; false keeps the channel from announcing it.
  space->SetValue(1.0f, false);
  room.MapNode("/event/a", "key:0:space");
  EXPECT_EQ(a->GetValue(), 1.0f);
  // Mapping copies the channel's state into the node without telling observers, so a held key does
  // not count as a fresh press. The release below is the first change they hear.
  EXPECT_EQ(heard.count, 0);
  keyboard.SetKey(11, false);
  EXPECT_EQ(a->GetValue(), 0.0f);
  EXPECT_EQ(heard.count, 1);
  a->RemoveObserver(heard);
}

TEST(ControlTree, ChannelNotifiesOnlyOnChange) {
  Channel channel;
  EXPECT_STREQ(channel.GetName(), "unnamed");
  CountingObserver heard;
  channel.AddObserver(heard);
  // The value is already 0, so there is nothing to announce even though notification is asked for.
  channel.SetValue(0.0f, true);
  channel.NotifyObservers(nullptr);
  EXPECT_EQ(heard.count, 0);
  // The value changes to 1, but false means that the later NotifyObservers call stays quiet.
  channel.SetValue(1.0f, false);
  channel.NotifyObservers(nullptr);
  EXPECT_EQ(heard.count, 0);
  // Back to 0 counts as a change only because the silent write above did store 1.
  channel.SetValue(0.0f, true);
  channel.NotifyObservers(nullptr);
  EXPECT_EQ(heard.count, 1);
}
