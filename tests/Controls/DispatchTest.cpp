// The command table, the key mapping table of the event manager, and a key press travelling
// from a keyboard source to the window.
#include "Controls/CommandDispatcher.h"
#include "Controls/ControlRoom.h"
#include "Controls/EventDispatcher.h"
#include "Controls/KeyboardControllerSource.h"
#include "ControlsFixtures.h"
#include "Foundation/FourCC.h"
#include "System/Config.h"

#include <gtest/gtest.h>

namespace {

// One instance stands in for the mixer and another for the application, so the instance that
// recorded a call tells which of the two a node was bound to. ids[i] and values[i] belong to the
// same call.
class RecordingExecuter : public CommandExecuter {
public:
  void Execute(uint32_t id, float value) override {
    ids.push_back(id);
    values.push_back(value);
  }
  std::vector<uint32_t> ids;
  std::vector<float> values;
};

// The order matters: entry i is compared with the i-th element of the dispatcher's list and pairs
// with entry i of the ids in the first test, so "/tempo/tap" at index 11 goes with "TTAP".
const char* const kNodes[] = {
    "/mixer/volume/increase", "/mixer/volume/decrease", "/event/a", "/event/b",
    "/event/up", "/event/down", "/event/left", "/event/right", "/event/lshoulder",
    "/event/rshoulder", "/event/start", "/tempo/tap", "/sequencer/current/all/queue",
};

} // namespace

TEST(CommandDispatcher, BindsTheThirteenNodesInTableOrder) {
  ControlRoom room;
  RecordingExecuter mixer;
  RecordingExecuter application;
  CommandDispatcher dispatcher;
  dispatcher.Init(room, mixer, application);
  // ASSERT rather than EXPECT, since a longer list would run the loop below past the end of both
  // arrays.
  ASSERT_EQ(dispatcher.Size(), 13);
  const char* const ids[] = {"VLUP", "VLDN", "EVA_", "EVB_", "EVUP", "EVDN", "EVLF",
                             "EVRT", "EVLS", "EVRS", "EVST", "TTAP", "TSQR"};
  int i = 0;
  for (auto* node = dispatcher.Head(); node != nullptr; node = node->next, i++) {
    EXPECT_EQ(node->item->GetNode()->GetPath(), kNodes[i]);
    EXPECT_EQ(FourCCText(node->item->GetID()), ids[i]);
  }
  // The volume nodes reach the mixer's executer.
  room.GetNode("/mixer/volume/decrease")->OnSourceChanged(*room.GetNode("/event/a"));
  Channel pressed;
  pressed.SetValue(1.0f, false);
  room.GetNode("/mixer/volume/increase")->OnSourceChanged(pressed);
  // Two volume nodes were notified but one command is expected: "/event/a", the source handed to
  // the decrease node, was never given a value, so it must not count as a press.
  ASSERT_EQ(mixer.ids.size(), 1u);
  EXPECT_EQ(mixer.ids[0], FourCC("VLUP"));
  EXPECT_EQ(mixer.values[0], 1.0f);
  // Tempo tap and queueing reach the application's executer.
  room.GetNode("/tempo/tap")->OnSourceChanged(pressed);
  room.GetNode("/sequencer/current/all/queue")->OnSourceChanged(pressed);
  EXPECT_EQ(application.ids, (std::vector<uint32_t>{FourCC("TTAP"), FourCC("TSQR")}));
  EXPECT_EQ(mixer.ids.size(), 1u);
}

TEST(CommandDispatcher, AnInnerNodeIsNotBound) {
  ControlRoom room;
  room.GetNode("/event/a");
  RecordingExecuter executer;
  CommandDispatcher dispatcher;
  // Declared before MapCommand because lines are kept only while this object is the logger; its
  // destructor puts the previous logger back.
  KeptLines log;
  dispatcher.MapCommand(room, FourCC("EVA_"), "/event", executer);
  EXPECT_EQ(dispatcher.Size(), 0);
  EXPECT_TRUE(log.Has("[*ERROR*] Failed to find node /event"));
}

TEST(EventManager, MapKeyPrefixesKeyNamesAndKeepsPaths) {
  FakeEventManager events;
  events.MapKey("space", KEY_A);
  events.MapKey("but:0:3", KEY_B);
  events.MapKey("tab", 11);
  events.MapKey("tab", -1);
  EXPECT_EQ(events.GetMapping(KEY_A), "key:0:space");
  EXPECT_EQ(events.GetMapping(KEY_B), "but:0:3");
  EXPECT_EQ(events.GetMapping(KEY_VOLINC), "");
  EXPECT_EQ(EventManager::KeyByShortName("LSHOULDER"), KEY_LSHOULDER);
  EXPECT_EQ(EventManager::KeyByShortName("lshoulder"), -1);
}

// A key press from the keyboard source to the window through the bound node, the trigger and
// the event dispatcher, with "KEY_A" overriding the default key and the volume keys left
// without a source.
TEST(EventManager, ConfiguredKeysReachTheWindow) {
  FakeSystem clock;
  System::Install(&clock);
  ManualTimerService timers(clock);
  TimerService::Install(&timers);
  {
    char program[] = "test";
    char keyA[] = "KEY_A=space";
    char* argv[] = {program, keyA};
    Config::GetInstance()->ProcessArguments(2, argv);

    FakeEventManager events;
    KeyboardControllerSource keyboard("keyboard", events);
    ControlRoom room;
    RecordingExecuter mixer;
    RecordingExecuter application;
    CommandDispatcher dispatcher;
    dispatcher.Init(room, mixer, application);
    RecordingWindow window;
    EventDispatcher::GetInstance()->SetWindow(&window);

    // Defaults go in first: MapConfigKeys then puts the configured "space" over "left ctrl", while
    // "right", which this test does not configure, stays.
    events.MapKey("left ctrl", KEY_A);
    events.MapKey("right", KEY_RIGHT);
    KeptLines log;
    events.MapConfigKeys(room);
    EXPECT_EQ(events.GetMapping(KEY_A), "key:0:space");
    for (const std::string& line : log.lines) {
      EXPECT_EQ(line.find("unknown node"), std::string::npos) << line;
    }
    EXPECT_EQ(room.GetNode("/mixer/volume/increase")->GetSource(), nullptr);

    // The fake event manager answers 10 plus the index of the name, so "space" at index 1 is 11,
    // "left ctrl" is 12 and "right" at index 4 is 14.
    keyboard.SetKey(11, true);  // space
    keyboard.SetKey(12, true);  // left ctrl: no longer A
    keyboard.SetKey(14, true);  // right
    keyboard.SetKey(11, false);
    ASSERT_EQ(window.events.size(), 3u);
    EXPECT_EQ(window.events[0].button, 6);
    EXPECT_EQ(window.events[0].type, KEY_PRESSED);
    EXPECT_EQ(window.events[1].button, 2);
    EXPECT_EQ(window.events[2].button, 6);
    EXPECT_EQ(window.events[2].type, KEY_RELEASED);
    // The dispatcher is a singleton and outlives the local window, so its pointer is cleared
    // before the block ends. Right is still down here and is released with no window set.
    EventDispatcher::GetInstance()->SetWindow(nullptr);
    keyboard.SetKey(14, false);
  }
  // Taken out only after the block has destroyed the objects that were built on them, in the
  // reverse order of the installs.
  TimerService::Install(nullptr);
  System::Install(nullptr);
}
