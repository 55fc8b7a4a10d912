// The JACK MIDI devices against a real JACK server that the test starts with its dummy
// backend, and a second JACK client of the test's own: the output writes each released queue
// at its frame inside the period, so the frames between queues at the probe are exactly the
// sound device's frames between their ticks; the input turns the probe's bytes into channel
// values; a server that stops is reported once and the devices close, the service's with one
// log line and one status line each. Skipped, with the reason, where no JACK server can be
// started.
#include "Midi/MidiInputs.h"
#include "Midi/MidiService.h"
#include "Platform/Midi/JACKMidiClient.h"
#include "Platform/Midi/JACKMidiInDevice.h"
#include "Platform/Midi/JACKMidiOutDevice.h"

#include "JackServer.h"
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using miditest::SteadySeconds;

namespace {

bool WaitFor(const std::function<bool()>& condition, double seconds) {
  const double until = SteadySeconds() + seconds;
  while (SteadySeconds() < until) {
    if (condition()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

class JackMidiDeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!server.IsRunning()) {
      GTEST_SKIP() << "no JACK server for the test: " << server.Why();
    }
  }

  jacktest::JackServer server;
};

} // namespace

TEST_F(JackMidiDeviceTest, QueuesLeaveAtTheirFramesSoTicksKeepTheirExactSpacing) {
  JACKMidiClient client;
  JACKMidiOutDevice device(client);
  EXPECT_EQ(device.GetName(), "velmora:midi_out");
  ASSERT_TRUE(device.Init());
  ASSERT_TRUE(device.Start());
  jacktest::JackProbe probe;
  ASSERT_TRUE(probe.IsOpen());
  ASSERT_TRUE(probe.Listen("velmora:midi_out"));

  // Ticks at 120 BPM: 918.75 device frames each, the fraction carried as the output does.
  // Each queue holds the tick's clock, and every sixth also a note. The device's stream and
  // the steady clock agree on the queues' times, as the service's estimate does.
  // The connection settles first: the server may count the new graph as a lost period.
  WaitFor([] { return false; }, 0.2);
  const double base = SteadySeconds() + 0.2;
  const int64_t baseFrame = 100000;
  double carried = 0.0;
  // A machine too busy for the server loses periods (xruns), which moves their events to the
  // next period: a batch in which that happened is played again.
  bool measured = false;
  for (int attempt = 0; attempt < 4 && !measured; attempt++) {
    const size_t before = probe.Received().size();
    const int xruns = probe.GetXruns();
    // Each batch begins 0.2 s ahead of now, on the same line between frames and seconds.
    int64_t frame =
        baseFrame + static_cast<int64_t>(std::ceil((SteadySeconds() + 0.2 - base) * 44100.0));
    std::vector<int64_t> tickFrames;
    for (int tick = 0; tick < 48; tick++) {
      tickFrames.push_back(frame);
      const double length = 918.75 + carried;
      frame += static_cast<int64_t>(length);
      carried = length - std::floor(length);
    }
    for (size_t tick = 0; tick < tickFrames.size(); tick++) {
      const MidiMessage messages[] = {{0xF8, 0xFF, 0xFF}, {0x90, 0x3C, 0x7F}};
      MidiTime when;
      when.frame = tickFrames[tick];
      when.seconds = base + static_cast<double>(tickFrames[tick] - baseFrame) / 44100.0;
      device.SendQueue(messages, tick % 6 == 0 ? 2 : 1, when);
    }
    const size_t expected = before + 56;
    const bool arrived = WaitFor([&] { return probe.Received().size() >= expected; }, 10.0);
    if (probe.GetXruns() != xruns) {
      continue;
    }
    ASSERT_TRUE(arrived) << probe.Received().size() - before << " events of 56";
    const std::vector<jacktest::ProbeEvent> all = probe.Received();
    ASSERT_EQ(all.size(), expected);
    const std::vector<jacktest::ProbeEvent> events(all.begin() + before, all.end());
    std::vector<uint32_t> clocks;
    for (size_t i = 0; i < events.size(); i++) {
      if (events[i].bytes[0] == 0xF8) {
        EXPECT_EQ(events[i].size, 1);
        clocks.push_back(events[i].frame);
      } else {
        EXPECT_EQ(events[i].size, 3);
        EXPECT_EQ(events[i].bytes[1], 0x3C);
        // A note is at its tick's clock, after it.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(events[i].frame, events[i - 1].frame);
      }
    }
    ASSERT_EQ(clocks.size(), tickFrames.size());
    for (size_t tick = 1; tick < clocks.size(); tick++) {
      EXPECT_EQ(clocks[tick] - clocks[0], static_cast<uint32_t>(tickFrames[tick] - tickFrames[0]))
          << "clock " << tick;
    }
    measured = true;
  }
  if (!measured) {
    GTEST_SKIP() << "the JACK server lost periods in every attempt on this machine";
  }
  EXPECT_EQ(device.GetAnchorCount(), 1);
  EXPECT_EQ(device.GetDroppedCount(), 0);

  // A message sent at once goes out in the next period.
  const size_t count = probe.Received().size();
  device.SendMessage(MidiMessage{0xFC, 0xFF, 0xFF});
  ASSERT_TRUE(WaitFor([&] { return probe.Received().size() == count + 1; }, 5.0));
  EXPECT_EQ(probe.Received().back().bytes[0], 0xFC);
  device.Close();
}

TEST_F(JackMidiDeviceTest, TheInputGivesTheProbesBytesToItsChannels) {
  JACKMidiClient client;
  JACKMidiInDevice input(client);
  EXPECT_EQ(input.GetName(), "velmora:midi_in");
  Channel* note = input.GetChannel("0:note:60");
  Channel* bend = input.GetChannel("2:pb:0");
  ASSERT_NE(note, nullptr);
  ASSERT_NE(bend, nullptr);
  ASSERT_TRUE(input.Init());
  ASSERT_TRUE(input.Start());
  jacktest::JackProbe probe;
  ASSERT_TRUE(probe.IsOpen());
  ASSERT_TRUE(probe.Feed("velmora:midi_in"));
  probe.Send({0x90, 0x3C, 0x64});
  probe.Send({0xE2, 0x7F, 0x7F});
  EXPECT_TRUE(WaitFor(
      [&] {
        input.ProcessQueue();
        return note->GetValue() == 1.0f && bend->GetValue() == 1.0f;
      },
      5.0));
  probe.Send({0x80, 0x3C, 0x00});
  EXPECT_TRUE(WaitFor(
      [&] {
        input.ProcessQueue();
        return note->GetValue() == 0.0f;
      },
      5.0));
  input.Stop();
  input.Close();
}

TEST_F(JackMidiDeviceTest, AServerThatStopsIsReportedAndTheDevicesClose) {
  JACKMidiClient client;
  JACKMidiOutDevice output(client);
  JACKMidiInDevice input(client);
  ASSERT_TRUE(output.Init());
  ASSERT_TRUE(input.Init());
  ASSERT_TRUE(input.Start());
  server.Stop();
  EXPECT_TRUE(WaitFor([&] { return output.HasFailed() && input.HasFailed(); }, 10.0));
  // Writes after the loss go nowhere, and closing does not wait for the server.
  const MidiMessage clock{0xF8, 0xFF, 0xFF};
  output.SendQueue(&clock, 1, MidiTime{});
  const double before = SteadySeconds();
  output.Close();
  input.Stop();
  input.Close();
  EXPECT_LT(SteadySeconds() - before, 2.0);
  // Without a server nothing opens.
  EXPECT_FALSE(output.Init());
}

TEST_F(JackMidiDeviceTest, TheServiceClosesWhatAStoppedServerTookWithOneLineEach) {
  miditest::LogLines log;
  miditest::StatusLines status;
  JACKMidiClient client;
  {
    MidiInputs inputs;
    MidiInputs::Install(&inputs);
    auto* input = new JACKMidiInDevice(client);
    inputs.Add(input);
    inputs.BuildMerger();
    MidiService service;
    service.Insert(new JACKMidiOutDevice(client));
    service.Start();
    service.SetDeviceName("velmora:midi_out");
    service.OnPlayerStart();
    ASSERT_TRUE(service.HasOutput());
    EXPECT_EQ(inputs.OpenControlDevices("velmora"), 1);
    ASSERT_TRUE(input->IsRunning());

    server.Stop();
    EXPECT_TRUE(
        WaitFor([&] { return service.GetOutput()->HasFailed() && input->HasFailed(); }, 10.0));
    // What the main loop runs when a device asks for it; a second time finds nothing more.
    service.ProcessPending();
    service.ProcessPending();
    EXPECT_FALSE(service.HasOutput());
    EXPECT_FALSE(input->IsRunning());
    // Ticks go on without an output.
    service.OnTick();
    service.QueueMessage(MidiMessage{0x90, 0x3C, 0x7F});
    MidiInputs::Install(nullptr);
  }
  EXPECT_EQ(log.Count("[MIDI] Lost velmora:midi_out ("), 1);
  EXPECT_EQ(log.Count("[MIDI] Lost velmora:midi_in"), 1);
  EXPECT_EQ(status.lines, (std::vector<std::string>{"MIDI input lost: velmora:midi_in",
                                                    "MIDI output lost: velmora:midi_out"}));
}
