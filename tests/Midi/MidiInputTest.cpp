// MIDI input: byte streams through the parser into a device's channels (running status,
// real-time bytes inside messages, dumps skipped, the controller encodings), channel names,
// the "all" source, opening the control devices and a control node played from MIDI.
#include "Controls/ControlRoom.h"
#include "Controls/ControllerService.h"
#include "Midi/MidiInParser.h"
#include "Midi/MidiInputs.h"
#include "Midi/MidiService.h"

#include "MidiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using miditest::LogLines;
using miditest::ScopedConfig;
using miditest::StatusLines;

namespace {

// A device fed by the test instead of a driver.
class TestInDevice : public MidiInDevice {
public:
  explicit TestInDevice(const char* name) : MidiInDevice(name) {}
  bool Init() override {
    inits++;
    return opens;
  }
  void Close() override { closes++; }
  // Hands raw bytes to the device as a driver would; channel values stay as they are until
  // ProcessQueue() applies the queued messages.
  void Feed(const std::vector<uint8_t>& bytes) {
    ReceiveBytes(bytes.data(), static_cast<int>(bytes.size()));
  }
  void Vanish() { ReportFailure(); }

  // What Init() and StartDriver() answer. A test clears one before opening the device to play a
  // failure at that stage.
  bool opens = true;
  bool starts = true;
  int inits = 0;
  int closes = 0;

protected:
  bool StartDriver() override { return starts; }
  void StopDriver() override {}
};

struct Expectation {
  const char* channel;
  float value;
};

struct StreamCase {
  const char* name;
  std::vector<const char*> channels; // asked for before the bytes arrive, in this order
  std::vector<uint8_t> bytes;
  std::vector<Expectation> values;
};

// One step of a relative controller, also the scale of channel pressure and program change:
// program 5 reads 5/127. Absolute controllers are not on this scale: 63 has to read 0.5, as (63 +
// 1) / 128, and 127 reads 1.
constexpr float kStep = 1.0f / 127.0f;

// 14-bit value n as the channel holds it.
float Fine(int n) {
  // Zero is kept apart so that it stays exactly 0, while the top, 16383, gives 16384 / 16384 = 1.
  // The middle, 8192, gives 8193 / 16384, just above the 0.5 that the pitch bend case expects of
  // its centre.
  return n == 0 ? 0.0f : (n + 1) / 16384.0f;
}

} // namespace

TEST(MidiInput, ByteStreamsGiveTheChannelValues) {
  // The mark after "cc" selects the encoding. Relative cases start at 0 and add signed steps. With
  // "+", 0x03 is +3 and 0x7F is -1, leaving 2. With "-", bit 0x40 is the sign, so 0x05 and 0x42
  // are +5 and -2. With "_", 0x45 is +5 and 0x02 is -2. With "=", the step is the byte minus 64,
  // so 0x44 and 0x3F are +4 and -1. In the 14-bit case the last coarse byte, 0x41, keeps the
  // earlier low half 0x7F: 0x41 * 128 + 127 = 8447.
  const StreamCase cases[] = {
      {"note on holds the note", {"0:note:60"}, {0x90, 0x3C, 0x64}, {{"0:note:60", 1.0f}}},
      {"note off releases it",
       {"0:note:60"},
       {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00},
       {{"0:note:60", 0.0f}}},
      {"velocity 0 releases it",
       {"0:note:60"},
       {0x90, 0x3C, 0x64, 0x90, 0x3C, 0x00},
       {{"0:note:60", 0.0f}}},
      {"running status repeats the note-on",
       {"0:note:60", "0:note:62"},
       {0x90, 0x3C, 0x64, 0x3E, 0x64},
       {{"0:note:60", 1.0f}, {"0:note:62", 1.0f}}},
      {"running status with velocity 0 releases",
       {"0:note:60"},
       {0x90, 0x3C, 0x64, 0x3C, 0x00},
       {{"0:note:60", 0.0f}}},
      {"two note-ons on a toggle leave it off",
       {"0:note+:60"},
       {0x90, 0x3C, 0x64, 0x90, 0x3C, 0x64},
       {{"0:note+:60", 0.0f}}},
      {"one note-on toggles on; its note-off and velocity 0 change nothing",
       {"0:note+:60"},
       {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00, 0x90, 0x3C, 0x00},
       {{"0:note+:60", 1.0f}}},
      {"real-time bytes inside a message",
       {"0:note:60"},
       {0x90, 0xF8, 0x3C, 0xFA, 0x64},
       {{"0:note:60", 1.0f}}},
      {"a dump is skipped, and so is data after it",
       {"0:note:60"},
       {0xF0, 0x7E, 0x3C, 0x64, 0xF7, 0x3C, 0x64},
       {{"0:note:60", 0.0f}}},
      {"a status byte ends a dump that lost its end",
       {"0:note:60"},
       {0xF0, 0x01, 0x02, 0x90, 0x3C, 0x64},
       {{"0:note:60", 1.0f}}},
      {"a dump ends running status",
       {"0:note:62"},
       {0x90, 0x3C, 0x64, 0xF0, 0x01, 0xF7, 0x3E, 0x64},
       {{"0:note:62", 0.0f}}},
      {"system common ends running status",
       {"0:note:62"},
       {0x90, 0x3C, 0x64, 0xF2, 0x01, 0x02, 0x3E, 0x64},
       {{"0:note:62", 0.0f}}},
      {"data before any status is dropped", {"0:note:60"}, {0x3C, 0x64}, {{"0:note:60", 0.0f}}},
      {"a cut message is dropped by the next status",
       {"0:note:60", "0:cc:7"},
       {0x90, 0x3C, 0xB0, 0x07, 0x7F},
       {{"0:note:60", 0.0f}, {"0:cc:7", 1.0f}}},
      {"the low nibble is the MIDI channel",
       {"3:note:60", "0:note:60"},
       {0x93, 0x3C, 0x64},
       {{"3:note:60", 1.0f}, {"0:note:60", 0.0f}}},
      {"absolute controller", {"0:cc:7"}, {0xB0, 0x07, 0x7F}, {{"0:cc:7", 1.0f}}},
      {"absolute controller at 0", {"0:cc:7"}, {0xB0, 0x07, 0x00}, {{"0:cc:7", 0.0f}}},
      {"absolute controller at 63", {"0:cc:7"}, {0xB0, 0x07, 0x3F}, {{"0:cc:7", 0.5f}}},
      {"marks \",\" and \".\" to \"<\" read absolute",
       {"0:cc,:7", "0:cc<:8"},
       {0xB0, 0x07, 0x3F, 0x08, 0x7F},
       {{"0:cc,:7", 0.5f}, {"0:cc<:8", 1.0f}}},
      {"14-bit: the coarse controller is the high half",
       {"0:cc|:1"},
       {0xB0, 0x01, 0x40},
       {{"0:cc|:1", Fine(0x40 << 7)}}},
      {"14-bit: controller + 32 is the low half",
       {"0:cc|:1"},
       {0xB0, 0x01, 0x40, 0xB0, 0x21, 0x7F, 0x01, 0x41},
       {{"0:cc|:1", Fine(0x41 << 7 | 0x7F)}}},
      {"14-bit: controller + 32 alone without a fine pair is a controller",
       {"0:cc:33"},
       {0xB0, 0x21, 0x7F},
       {{"0:cc:33", 1.0f}}},
      {"relative two's complement: 127 lowers, but not below 0",
       {"0:cc+:16"},
       {0xB0, 0x10, 0x7F},
       {{"0:cc+:16", 0.0f}}},
      {"relative two's complement with wrap goes round",
       {"0:cc*:16"},
       {0xB0, 0x10, 0x7F},
       {{"0:cc*:16", 1.0f - kStep}}},
      {"a fourth character wraps too",
       {"0:cc+w:16"},
       {0xB0, 0x10, 0x7F},
       {{"0:cc+w:16", 1.0f - kStep}}},
      {"relative two's complement up",
       {"0:cc+:16"},
       {0xB0, 0x10, 0x03, 0x10, 0x7F},
       {{"0:cc+:16", 2 * kStep}}},
      {"relative sign and magnitude",
       {"0:cc-:16"},
       {0xB0, 0x10, 0x05, 0x10, 0x42},
       {{"0:cc-:16", 3 * kStep}}},
      {"relative 64 minus",
       {"0:cc_:16"},
       {0xB0, 0x10, 0x45, 0x10, 0x02},
       {{"0:cc_:16", 3 * kStep}}},
      {"relative offset 64",
       {"0:cc=:16"},
       {0xB0, 0x10, 0x44, 0x10, 0x3F},
       {{"0:cc=:16", 3 * kStep}}},
      {"relative: 0 is no step", {"0:cc=:16"}, {0xB0, 0x10, 0x00}, {{"0:cc=:16", 0.0f}}},
      {"relative upward clamps at 1",
       {"0:cc=:16"},
       {0xB0, 0x10, 0x7F, 0x10, 0x7F, 0x10, 0x7F},
       {{"0:cc=:16", 1.0f}}},
      {"pitch bend at its top is exactly 1", {"0:pb:0"}, {0xE0, 0x7F, 0x7F}, {{"0:pb:0", 1.0f}}},
      {"pitch bend centre is 0.5", {"0:pb:0"}, {0xE0, 0x00, 0x40}, {{"0:pb:0", 0.5f}}},
      {"polyphonic pressure of a note",
       {"0:at:60", "0:at:61"},
       {0xA0, 0x3C, 0x7F},
       {{"0:at:60", 1.0f}, {"0:at:61", 0.0f}}},
      {"channel pressure", {"0:cat:0"}, {0xD0, 0x40}, {{"0:cat:0", 64 * kStep}}},
      {"channel pressure with running status",
       {"2:cat:0"},
       {0xD2, 0x40, 0x10},
       {{"2:cat:0", 16 * kStep}}},
      {"program change", {"5:pc:0"}, {0xC5, 0x05}, {{"5:pc:0", 5 * kStep}}},
  };
  for (const StreamCase& c : cases) {
    // A new device per case, so neither running status nor a held value carries over from the one
    // before.
    TestInDevice device("test");
    for (const char* name : c.channels) {
      ASSERT_NE(device.GetChannel(name), nullptr) << c.name << ": " << name;
    }
    device.Feed(c.bytes);
    device.ProcessQueue();
    for (const Expectation& e : c.values) {
      // The tolerance is well below one 14-bit step, about 0.00006, so a value off by one step
      // still fails.
      EXPECT_NEAR(device.GetChannel(e.channel)->GetValue(), e.value, 1e-6f)
          << c.name << ": " << e.channel;
    }
  }
}

TEST(MidiInput, ChannelNamesOutsideTheTablesGiveNone) {
  TestInDevice device("test");
  // A name is MIDI channel, kind and number. Channels run from 0 to 15, notes and controllers from
  // 0 to 127, and trailing characters such as "1x" or a fourth part are refused.
  const char* none[] = {"0:cc:128", "16:note:1", "0:activity:1", "0:cc:7:1", "x:note:1",
                        "0:note",   "-1:note:1", "0:nope:1",     "0:note:",  ":note:1",
                        "0:at:200", "0:note:1x", "99999:cc:1"};
  for (const char* name : none) {
    EXPECT_EQ(device.GetChannel(name), nullptr) << name;
  }
  // Pitch bend, channel pressure and program change belong to the whole MIDI channel, so their
  // last part is not held to the 0 to 127 range: "0:pb:999" passes, and so does "0:cat:x".
  const char* some[] = {"15:cc:127", "0:note:0", "0:pb:999", "0:cat:x", "0:pc:0"};
  for (const char* name : some) {
    EXPECT_NE(device.GetChannel(name), nullptr) << name;
  }
  // One note has one channel, however it is asked for; the first request decides toggling.
  EXPECT_EQ(device.GetChannel("0:note:60"), device.GetChannel("0:note+:60"));
}

TEST(MidiInput, OnlyChannelsThatChangedAreNotifiedAfterTheQueueIsApplied) {
  struct Counter : I_Observer {
    void Update(Observable&, void*) override { count++; }
    int count = 0;
  };
  TestInDevice device("test");
  Counter note;
  Counter controller;
  device.GetChannel("0:note:60")->AddObserver(note);
  device.GetChannel("0:cc:7")->AddObserver(controller);
  // Three changes in one batch, on, off and on, must give a single notification.
  device.Feed({0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00, 0x90, 0x3C, 0x7F});
  EXPECT_EQ(note.count, 0) << "nothing before the main thread applies the queue";
  device.ProcessQueue();
  EXPECT_EQ(note.count, 1);
  EXPECT_EQ(controller.count, 0);
  // The note already holds 1, so the same note-on again is no change.
  device.Feed({0x90, 0x3C, 0x7F});
  device.ProcessQueue();
  EXPECT_EQ(note.count, 1) << "an unchanged value notifies no one";
}

TEST(MidiInput, AFullQueueDropsWholeMessagesAndCountsThem) {
  TestInDevice device("test");
  Channel* note = device.GetChannel("0:note:60");
  std::vector<uint8_t> bytes;
  // On and off alternate so that the final value shows which messages were kept. The three too
  // many have indexes kQueueCapacity to kQueueCapacity + 2; the last is a note-on, so a queue that
  // dropped its oldest entries instead would end at 1.
  for (int i = 0; i < MidiInDevice::kQueueCapacity + 3; i++) {
    bytes.insert(bytes.end(), {0x90, 0x3C, static_cast<uint8_t>(i % 2 == 0 ? 0x40 : 0x00)});
  }
  device.Feed(bytes);
  EXPECT_EQ(device.GetDroppedCount(), 3);
  device.ProcessQueue();
  // The last message kept is the capacity's: an odd index, velocity 0.
  EXPECT_EQ(note->GetValue(), 0.0f);
}

TEST(MidiInput, DumpEventLogsNotesAndControllers) {
  ScopedConfig config({"DUMPEVENT=1"});
  LogLines log;
  TestInDevice device("test");
  // No channel has been asked for, so logging must not depend on one. The controller arrives on
  // MIDI channel 1, which the expected text leaves out.
  device.Feed({0x90, 0x3C, 0x64, 0xB1, 0x07, 0x7F});
  device.ProcessQueue();
  EXPECT_EQ(log.Count("[EVENT] midi:note:60"), 1);
  EXPECT_EQ(log.Count("[EVENT] midi:cc:7:127"), 1);
}

TEST(MidiInput, TheAllSourceFollowsWhicheverDeviceChangedLast) {
  MidiInputs inputs;
  auto* first = new TestInDevice("first");
  auto* second = new TestInDevice("second");
  inputs.Add(first);
  inputs.Add(second);
  inputs.BuildMerger();
  Channel* all = ControllerService::GetInstance()->GetChannel("midi:all:0:note:60");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all, ControllerService::GetInstance()->GetChannel("midi:all:0:note:60"));
  EXPECT_EQ(ControllerService::GetInstance()->GetChannel("midi:all:0:note:128"), nullptr);
  // Devices that were not started are no sources of their own.
  EXPECT_EQ(ControllerService::GetInstance()->GetChannel("midi:first:0:note:60"), nullptr);

  ASSERT_TRUE(first->Start());
  ASSERT_TRUE(second->Start());
  first->Feed({0x90, 0x3C, 0x64});
  inputs.ProcessQueues();
  EXPECT_EQ(all->GetValue(), 1.0f);
  // The second device presses and releases within one queue and ends at the 0 it began with. This
  // still counts as a change: the merged channel drops to 0 although the first device holds its
  // note.
  second->Feed({0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00});
  inputs.ProcessQueues();
  EXPECT_EQ(all->GetValue(), 0.0f);
  // Once started, a device can be reached by its name and also by a number in the same place.
  EXPECT_NE(ControllerService::GetInstance()->GetChannel("midi:second:0:note:60"), nullptr);
  EXPECT_NE(ControllerService::GetInstance()->GetChannel("midi:1:0:note:60"), nullptr);
}

TEST(MidiInput, ControlDevicesAreTheOnesWhoseNameBeginsWithTheConfiguredText) {
  LogLines log;
  MidiInputs inputs;
  auto* usb = new TestInDevice("USB MIDI 1");
  auto* lower = new TestInDevice("usb midi");
  auto* failsToOpen = new TestInDevice("USB closed");
  auto* failsToStart = new TestInDevice("USB stuck");
  // Both names match, so these two fail at different stages: one in Init(), the other after it,
  // when the driver is started.
  failsToOpen->opens = false;
  failsToStart->starts = false;
  inputs.Add(usb);
  inputs.Add(lower);
  inputs.Add(failsToOpen);
  inputs.Add(failsToStart);
  inputs.BuildMerger();
  // Three of the four names begin with "US", compared case-sensitively, but just one device both
  // opens and starts, and the result counts that one alone.
  EXPECT_EQ(inputs.OpenControlDevices("US"), 1);
  EXPECT_TRUE(usb->IsRunning());
  EXPECT_EQ(lower->inits, 0);
  EXPECT_FALSE(lower->IsRunning());
  // A device that does not open is left alone; one that opens but does not start is closed.
  EXPECT_EQ(failsToOpen->inits, 1);
  EXPECT_EQ(failsToOpen->closes, 0);
  EXPECT_EQ(failsToStart->closes, 1);
  EXPECT_FALSE(failsToStart->IsRunning());
  EXPECT_EQ(log.Count("[MIDI] Controlling activated for MIDI interface USB MIDI 1"), 1);
  // The shorter text would also match a line about another device, so this rules out that the
  // failed ones were announced.
  EXPECT_EQ(log.Count("Controlling activated"), 1);
}

TEST(MidiInput, AKeypadNodePlayedFromAMidiNote) {
  MidiInputs inputs;
  auto* keys = new TestInDevice("keys");
  inputs.Add(keys);
  inputs.BuildMerger();
  ASSERT_TRUE(keys->Start());
  AssignableControlNode* node = ControlRoom::GetInstance()->GetNode("/event/midi-test");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(ControlRoom::GetInstance()->MapNode("/event/midi-test", "midi:all:9:note:36"), 1);
  // The mapping names MIDI channel 9 and note 36: 0x99 is a note-on with low nibble 9, and 0x24 is
  // 36. The value passes from the device's channel through the merged one to the node.
  keys->Feed({0x99, 0x24, 0x64});
  inputs.ProcessQueues();
  EXPECT_EQ(node->GetValue(), 1.0f);
  keys->Feed({0x89, 0x24, 0x00});
  inputs.ProcessQueues();
  EXPECT_EQ(node->GetValue(), 0.0f);
}

TEST(MidiInput, AVanishedInputIsClosedOnTheMainThreadWithOneLineEach) {
  LogLines log;
  StatusLines status;
  MidiInputs inputs;
  auto* device = new TestInDevice("pads");
  inputs.Add(device);
  inputs.BuildMerger();
  ASSERT_TRUE(device->Start());
  // The loss is reported twice and the queues are processed twice, yet the device must be closed
  // once and announced once in the log and once in the status line.
  device->Vanish();
  device->Vanish();
  inputs.ProcessQueues();
  inputs.ProcessQueues();
  EXPECT_FALSE(device->IsRunning());
  EXPECT_EQ(device->closes, 1);
  EXPECT_EQ(log.Count("[MIDI] Lost pads; MIDI control input closed"), 1);
  EXPECT_EQ(status.lines, std::vector<std::string>{"MIDI input lost: pads"});
}

TEST(MidiInParser, RealTimeBytesComeAtOnceAndLeaveTheMessageInProgressAlone) {
  MidiInParser parser;
  std::vector<MidiMessage> out;
  // Bytes go in one at a time, and Feed() answers true when one completes a message. 0xF8 arrives
  // between 0x07 and 0x40 and comes out first, without disturbing the pair; 0x08 and 0x41 then
  // reuse status 0xB3 around 0xFE. 0xF2 waits for two data bytes, while 0xF6 is complete by
  // itself.
  for (uint8_t byte : {0xB3, 0x07, 0xF8, 0x40, 0x08, 0xFE, 0x41, 0xF2, 0x10, 0x20, 0xF6}) {
    MidiMessage message;
    if (parser.Feed(byte, message)) {
      out.push_back(message);
    }
  }
  const std::vector<MidiMessage> expected = {{0xF8, MIDI_NO_DATA, MIDI_NO_DATA},
                                             {0xB3, 0x07, 0x40},
                                             {0xFE, MIDI_NO_DATA, MIDI_NO_DATA},
                                             {0xB3, 0x08, 0x41},
                                             {0xF2, 0x10, 0x20},
                                             {0xF6, MIDI_NO_DATA, MIDI_NO_DATA}};
  EXPECT_EQ(out, expected);
}
