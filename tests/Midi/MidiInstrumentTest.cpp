// The MIDI instrument's messages, called as the channel and the player call it: the channel
// volume at the start, the note-on at the channel's next render, note lengths counted in
// renders, the controller, program and volume commands and retriggering.
#include "Model/Instruments/MidiInstrument.h"
#include "Foundation/FourCC.h"

#include "MidiTestSupport.h"

#include <gtest/gtest.h>

using miditest::RecordingQueue;

namespace {

// One tick of a channel holding the instrument, as the mixing graph renders it.
void Render(MidiInstrument& instrument, int channel = 0) {
  int32_t buffer[2] = {0, 0};
  EXPECT_FALSE(instrument.Render(channel, buffer, 1, true));
}

// The four-character code of a command written as text.
uint32_t Code(const char* text) {
  uint32_t code = 0;
  for (int i = 0; i < 4; i++) {
    code |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
  }
  return code;
}

void Configure(MidiInstrument& instrument, int channel, int volume, int length) {
  instrument.SetChannel(channel);
  instrument.FindVariable(MIP_VOLUME)->SetInt(volume, false);
  instrument.FindVariable(MIP_NOTELENGTH)->SetInt(length, false);
}

} // namespace

TEST(MidiInstrument, AHeldNoteSendsVolumeThenNoteOnAndNothingUntilItStops) {
  RecordingQueue queue;
  MidiInstrument instrument;
  EXPECT_TRUE(instrument.Start(0, 60, true));
  EXPECT_EQ(queue.Take(), "B0 07 7F");
  Render(instrument);
  EXPECT_EQ(queue.Take(), "90 3C 7F");
  for (int tick = 0; tick < 50; tick++) {
    Render(instrument);
  }
  EXPECT_EQ(queue.Take(), "");
  instrument.Stop(0);
  EXPECT_EQ(queue.Take(), "80 3C 00");
}

TEST(MidiInstrument, NoteLengthCountsFromTheNoteOnsOwnTick) {
  struct Case {
    int length;
    // Renders after the first one (the note-on's) until the note-off.
    int rendersToOff;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}, {10, 9}};
  for (const Case& c : cases) {
    RecordingQueue queue;
    MidiInstrument instrument;
    Configure(instrument, 0, 0xFF, c.length);
    instrument.Start(0, 0x40, true);
    queue.Take();
    Render(instrument);
    if (c.rendersToOff == 0) {
      EXPECT_EQ(queue.Take(), "90 40 7F 80 40 00") << "length " << c.length;
      continue;
    }
    EXPECT_EQ(queue.Take(), "90 40 7F") << "length " << c.length;
    for (int i = 1; i < c.rendersToOff; i++) {
      Render(instrument);
      EXPECT_EQ(queue.Take(), "") << "length " << c.length << " render " << i;
    }
    Render(instrument);
    EXPECT_EQ(queue.Take(), "80 40 00") << "length " << c.length;
    Render(instrument);
    EXPECT_EQ(queue.Take(), "") << "length " << c.length;
  }
}

TEST(MidiInstrument, ChannelVolumeIsTheVolumeHalvedRoundedDown) {
  struct Case {
    int volume;
    const char* message;
  } cases[] = {{0xFF, "B0 07 7F"}, {0x80, "B0 07 40"}, {0x81, "B0 07 40"},
               {1, "B0 07 00"},    {0, "B0 07 00"},    {0x7F, "B0 07 3F"}};
  for (const Case& c : cases) {
    RecordingQueue queue;
    MidiInstrument instrument;
    Configure(instrument, 0, c.volume, 0);
    instrument.Start(0, 60, true);
    EXPECT_EQ(queue.Take(), c.message) << "volume " << c.volume;
  }
}

TEST(MidiInstrument, CommandsBecomeControllersProgramsAndVolumeOnTheInstrumentsChannel) {
  struct Case {
    int channel;
    const char* command;
    uint16_t value;
    const char* message;
  } cases[] = {
      {2, "MDCC", 0x0740, "B2 07 40"},
      {2, "MDCC", 0x8AFF, "B2 0A 7F"},
      {0, "MDPG", 0x0005, "C0 05"},
      {15, "MDPG", 0x12FF, "CF 7F"},
      {0, "VOLM", 0x0080, "B0 07 40"},
      {3, "VOLM", 0x00FF, "B3 07 7F"},
      // For sample instruments the high byte is the slide's speed: MIDI goes to bb at once.
      {0, "VOLM", 0x1080, "B0 07 40"},
      {0, "PTCH", 0x0110, ""},
      {0, "ARPG", 0x0347, ""},
      {0, "FCUT", 0x0080, ""},
      {0, "LEGA", 0x0110, ""},
      {0, "----", 0x0000, ""},
  };
  for (const Case& c : cases) {
    RecordingQueue queue;
    MidiInstrument instrument;
    Configure(instrument, c.channel, 0xFF, 0);
    instrument.ProcessCommand(0, Code(c.command), c.value);
    EXPECT_EQ(queue.Take(), c.message) << c.command << " " << std::hex << c.value;
  }
}

TEST(MidiInstrument, ProgramChangeIsTwoBytesOnTheWire) {
  RecordingQueue queue;
  MidiInstrument instrument;
  instrument.ProcessCommand(0, FourCC("MDPG"), 0x0005);
  ASSERT_EQ(queue.messages.size(), 1u);
  EXPECT_EQ(queue.messages[0], (MidiMessage{0xC0, 0x05, MIDI_NO_DATA}));
  EXPECT_EQ(MidiWireLength(queue.messages[0].status), 2);
}

TEST(MidiInstrument, RetriggerRestrikesAfterPeriodMinusOneThenEveryPeriod) {
  RecordingQueue queue;
  MidiInstrument instrument;
  instrument.Start(0, 60, true);
  // In the note's own tick, after its commands and before its render.
  instrument.ProcessCommand(0, FourCC("RTRG"), 0x0004);
  queue.Take();
  std::vector<int> strikes;
  for (int tick = 0; tick < 12; tick++) {
    Render(instrument);
    const std::string sent = queue.Take();
    if (sent == "80 3C 00 90 3C 7F") {
      strikes.push_back(tick);
    } else if (tick == 0) {
      EXPECT_EQ(sent, "90 3C 7F");
    } else {
      EXPECT_EQ(sent, "") << "tick " << tick;
    }
  }
  EXPECT_EQ(strikes, (std::vector<int>{3, 7, 11}));

  // Off: the running count finishes and then ends the note.
  instrument.ProcessCommand(0, FourCC("RTRG"), 0x0000);
  EXPECT_FALSE(instrument.IsRetriggering());
  EXPECT_EQ(instrument.GetRemainingTicks(), 4);
  for (int tick = 0; tick < 3; tick++) {
    Render(instrument);
    EXPECT_EQ(queue.Take(), "");
  }
  Render(instrument);
  EXPECT_EQ(queue.Take(), "80 3C 00");
  for (int tick = 0; tick < 8; tick++) {
    Render(instrument);
  }
  EXPECT_EQ(queue.Take(), "");

  // A new note starts without retrigger.
  instrument.ProcessCommand(0, FourCC("RTRG"), 0x0002);
  instrument.Start(0, 62, true);
  EXPECT_FALSE(instrument.IsRetriggering());
}

TEST(MidiInstrument, ChannelsKeepTheirOwnNotesAndShareTheCountdown) {
  RecordingQueue queue;
  MidiInstrument instrument;
  Configure(instrument, 4, 0xFF, 3);
  instrument.Start(0, 60, true);
  instrument.Start(5, 67, true);
  EXPECT_EQ(queue.Take(), "B4 07 7F B4 07 7F");
  Render(instrument, 0);
  Render(instrument, 5);
  // One countdown, two renders per tick: it runs out on the second channel's render.
  EXPECT_EQ(queue.Take(), "94 3C 7F 94 43 7F");
  Render(instrument, 0);
  EXPECT_EQ(queue.Take(), "84 3C 00");
  instrument.Stop(5);
  EXPECT_EQ(queue.Take(), "84 43 00");
}

TEST(MidiInstrument, AChannelThatNeverStartedANoteSendsNoNoteOff) {
  RecordingQueue queue;
  MidiInstrument instrument;
  instrument.Stop(3);
  Render(instrument, 3);
  EXPECT_TRUE(queue.messages.empty());
}

TEST(MidiInstrument, ReportsItselfAsAMidiInstrumentNamedByItsChannel) {
  MidiInstrument instrument;
  instrument.SetChannel(9);
  EXPECT_STREQ(instrument.GetName(), "MIDI CH 10");
  EXPECT_EQ(instrument.GetType(), IT_MIDI);
  EXPECT_TRUE(instrument.IsInitialized());
  EXPECT_FALSE(instrument.IsEmpty());
  EXPECT_TRUE(instrument.Init());
}
