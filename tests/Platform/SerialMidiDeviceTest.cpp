// The serial MIDI output on a real pseudo-terminal: its port settings and their restoration,
// the configured port and rate, messages of their MIDI length, queues held until they are
// due, a full port that drops whole messages, and a port that goes away.
#include "Midi/MidiService.h"
#include "Platform/Midi/DINGOOSerialMidiDevice.h"
#include "Platform/Midi/SerialPortRate.h"

#include "MidiTestSupport.h"
#include "PseudoTerminal.h"

#include <gtest/gtest.h>

#include <termios.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using miditest::CountingPoster;
using miditest::LogLines;
using miditest::RemoveKey;
using miditest::SetKey;
using miditest::StatusLines;
using miditest::SteadySeconds;
using miditest::Wire;
using serialtest::PseudoTerminal;

namespace {

class SerialMidiDeviceTest : public ::testing::Test {
protected:
  // A fatal assertion here keeps the test body from running. The port key is set before the body
  // constructs a device, since GetPort is expected to report it even before Init.
  void SetUp() override {
    ASSERT_TRUE(terminal.IsOpen());
    SetKey("MIDISERIALPORT", terminal.Path());
  }
  // Runs after failed tests too, so neither key leaks into later tests of the same process; the
  // rate key is removed whether or not the test set it.
  void TearDown() override {
    RemoveKey("MIDISERIALPORT");
    RemoveKey("MIDISERIALRATE");
  }

  PseudoTerminal terminal;
};

// Compares the four flag words and the output speed one by one. Control characters and the input
// speed are left out, so a difference there goes unnoticed.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetospeed(&a) == cfgetospeed(&b);
}

} // namespace

TEST_F(SerialMidiDeviceTest, OpensTheConfiguredPortWithItsSettingsAndRestoresThePortsOwn) {
  termios before;
  // Read through the fixture's own descriptor before the device touches the port, to have
  // something to compare with after Close.
  ASSERT_EQ(tcgetattr(terminal.Terminal(), &before), 0);
  DINGOOSerialMidiDevice device;
  EXPECT_EQ(device.GetName(), "RS-97 Serial");
  EXPECT_EQ(device.GetPort(), terminal.Path());
  // No rate key is set in this test, so this is the default.
  EXPECT_EQ(device.GetRate(), 57600);
  testing::internal::CaptureStdout();
  const bool opened = device.Init();
  // The capture ends before the assertion: gtest allows one stdout capture at a time, and leaving
  // the test with it open would break the next one.
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(opened);
  EXPECT_EQ(printed, "about to open port\nopened serial successfully\nSerial attributes set\n");
  EXPECT_TRUE(device.Start());

  termios open;
  ASSERT_EQ(tcgetattr(terminal.Terminal(), &open), 0);
  // With these three words the line is raw. No output processing means a data byte 0x0A isn't
  // turned into CR LF, and no local flags means no echo, line buffering or signal characters.
  EXPECT_EQ(open.c_iflag, static_cast<tcflag_t>(IGNPAR));
  EXPECT_EQ(open.c_oflag, 0u);
  EXPECT_EQ(open.c_lflag, 0u);
  // The value 0x1831; a pseudo-terminal keeps its receiver switched on whatever it is told.
  EXPECT_EQ(open.c_cflag & ~static_cast<tcflag_t>(CREAD),
            static_cast<tcflag_t>(B57600 | CS8 | CLOCAL));
  // On Linux 0x1001 for the speed, 0x30 for eight data bits and 0x800 for ignoring the modem lines
  // add up to 0x1831.
  EXPECT_EQ(static_cast<unsigned>(B57600 | CS8 | CLOCAL), 0x1831u);
  // Without this the last check could pass on a device that never changed the settings at all.
  EXPECT_FALSE(SameSettings(before, open));

  device.Stop();
  device.Close();
  EXPECT_FALSE(device.IsOpen());
  termios after;
  // The fixture's descriptor is still open after Close, so it can read what the device left on the
  // terminal.
  ASSERT_EQ(tcgetattr(terminal.Terminal(), &after), 0);
  EXPECT_TRUE(SameSettings(before, after));
}

TEST_F(SerialMidiDeviceTest, TheRateComesFromTheConfigurationIncludingMidisOwn) {
  struct Case {
    const char* value;
    int rate;
  } cases[] = {
      {"31250", 31250}, {"115200", 115200}, {"9600", 9600}, {"fast", 57600}, {"-3", 57600}};
  // qemu-user for MIPS has no termios2 ioctls: there only the rates with a termios name are
  // checked, through termios.
  const bool freeRates = SerialPortRate::GetFreeRate(terminal.Terminal()) >= 0 || errno != ENOSYS;
  for (const Case& c : cases) {
    // A rate without a termios constant gives 0 here. Of these cases that is 31250, MIDI's own
    // rate, which is skipped when the ioctls are missing; a failure with an errno other than
    // ENOSYS still counts as support, so it shows up as a failed case.
    if (!freeRates && SerialPortRate::StandardConstant(c.rate) == 0) {
      std::printf("not checked without termios2: %s\n", c.value);
      continue;
    }
    // Must come before the device is constructed. Text that is no number and a negative number
    // both fall back to 57600.
    SetKey("MIDISERIALRATE", c.value);
    DINGOOSerialMidiDevice device;
    EXPECT_EQ(device.GetRate(), c.rate) << c.value;
    testing::internal::CaptureStdout();
    const bool opened = device.Init();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened) << c.value;
    // Reads the rate back from the terminal as a plain number, which is the one way to check 31250
    // exactly.
    if (freeRates) {
      EXPECT_EQ(SerialPortRate::GetFreeRate(terminal.Terminal()), c.rate) << c.value;
    }
    termios settings;
    ASSERT_EQ(tcgetattr(terminal.Terminal(), &settings), 0);
    const speed_t standard = SerialPortRate::StandardConstant(c.rate);
    // Rates with a termios name must also be visible to programs that use plain termios: 115200 is
    // checked both ways, 31250 only above.
    if (standard != 0) {
      EXPECT_EQ(cfgetospeed(&settings), standard) << c.value;
    }
    device.Close();
  }
}

TEST_F(SerialMidiDeviceTest, APortThatCannotBeOpenedOrSetLeavesTheDeviceClosed) {
  // Replaces the path from SetUp, so the open itself fails and nothing is configured.
  SetKey("MIDISERIALPORT", "/nonexistent/ttyMIDI");
  DINGOOSerialMidiDevice missing;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(missing.Init());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "about to open port\nFailed to open /nonexistent/ttyMIDI\n");
  EXPECT_FALSE(missing.IsOpen());

  // This path opens but is no terminal, so reading or setting its attributes fails. The device has
  // to give the opened port up again, not just report the error.
  SetKey("MIDISERIALPORT", "/dev/null");
  DINGOOSerialMidiDevice notATerminal;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(notATerminal.Init());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "about to open port\nopened serial successfully\nFailed to set attributes\n");
  EXPECT_FALSE(notATerminal.IsOpen());
}

TEST_F(SerialMidiDeviceTest, MessagesGoOutWithTheirMidiLengthAndArePrinted) {
  DINGOOSerialMidiDevice device;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(device.Init());
  // The status byte decides how many bytes go out: one for F8, FA and FC, two for C0 and D3, three
  // for 90, E0 and B2. The 0xFF entries only fill unused places.
  const MidiMessage messages[] = {{0xF8, 0xFF, 0xFF}, {0xC0, 0x05, 0xFF}, {0x90, 0x3C, 0x7F},
                                  {0xD3, 0x40, 0xFF}, {0xFA, 0xFF, 0xFF}, {0xE0, 0x00, 0x40},
                                  {0xFC, 0xFF, 0xFF}, {0xB2, 0x07, 0x40}};
  // A default time and a time that has already come are both due at once, and the second queue
  // must follow the first. Together the eight messages make 16 bytes on the wire.
  device.SendQueue(messages, 4, MidiTime{});
  device.SendQueue(messages + 4, 4, MidiTime{0, SteadySeconds()});
  EXPECT_EQ(Wire(terminal.Read()), "F8 C0 05 90 3C 7F D3 40 FA E0 00 40 FC B2 07 40");
  device.Close();
  const std::string printed = testing::internal::GetCapturedStdout();
  // The printed form shows all three stored bytes, fillers included, and hex without leading zeros
  // (0x5), unlike the bytes that were sent.
  EXPECT_NE(printed.find("Sending 0xf8 0xff 0xff\nSending 0xc0 0x5 0xff\nSending 0x90 0x3c 0x7f\n"),
            std::string::npos)
      << printed;
}

TEST_F(SerialMidiDeviceTest, AQueueWaitsUntilItIsDue) {
  DINGOOSerialMidiDevice device;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(device.Init());
  const MidiMessage clock{0xF8, 0xFF, 0xFF};
  // Due 150 ms from now on the same clock that the checks below read, so the times can be compared
  // directly.
  const double due = SteadySeconds() + 0.15;
  device.SendQueue(&clock, 1, MidiTime{0, due});
  std::vector<uint8_t> early = terminal.Read(0.05, 0.1);
  EXPECT_TRUE(early.empty()) << "sent " << Wire(early) << " before it was due";
  std::vector<uint8_t> bytes;
  // Polls with short reads so that the loop ends soon after the byte arrives, and gives up five
  // seconds after the due time instead of hanging.
  while (bytes.empty() && SteadySeconds() < due + 5.0) {
    bytes = terminal.Read(0.01, 0.05);
  }
  // Taken after the byte was read, so a byte that came too early would leave the clock below the
  // due time.
  EXPECT_GE(SteadySeconds(), due);
  EXPECT_EQ(Wire(bytes), "F8");
  device.Close();
  testing::internal::GetCapturedStdout();
}

TEST_F(SerialMidiDeviceTest, AFullPortDropsWholeMessagesAndCountsThem) {
  DINGOOSerialMidiDevice device;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(device.Init());
  // Nobody reads: far more than the terminal and the device hold together.
  const int sent = 60000;
  // Each number gets its own three bytes: channel, then note, then velocity. For i = 5000 they are
  // 98 38 02. The pattern repeats only after 16 * 128 * 128 = 262144 messages, so 60000 are all
  // different and a received message names its position.
  for (int i = 0; i < sent; i++) {
    device.SendMessage(MidiMessage{static_cast<uint8_t>(0x90 | (i % 16)),
                                   static_cast<uint8_t>((i / 16) % 128),
                                   static_cast<uint8_t>((i / 2048) % 128)});
    // Short pauses let the device's sending side run and fill the terminal while the messages keep
    // coming.
    if (i % 1000 == 999) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long dropped = device.GetDroppedCount();
  EXPECT_GT(dropped, 0);
  // Reading makes room in the terminal, so the device can send what it still held. The pause and
  // the second read collect that remainder.
  std::vector<uint8_t> bytes = terminal.Read(0.3, 20.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::vector<uint8_t> rest = terminal.Read(0.3, 20.0);
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  device.Close();
  testing::internal::GetCapturedStdout();
  // Whole messages only, each one that was sent, in the order sent.
  ASSERT_EQ(bytes.size() % 3, 0u);
  const long received = static_cast<long>(bytes.size() / 3);
  // The count is read again after Close, because messages can be dropped after the first reading.
  // Sent must equal received plus dropped, with none lost silently.
  EXPECT_EQ(received + device.GetDroppedCount(), sent);
  int index = 0;
  // The index only moves forward, passing over dropped messages. If 90 00 00 is followed by 92 00
  // 00, it matches 0, skips 1 and matches 2. A torn, repeated or reordered message finds no match
  // and drives the index to the end.
  for (long m = 0; m < received; m++) {
    const uint8_t* message = &bytes[3 * m];
    while (index < sent &&
           !(message[0] == (0x90 | (index % 16)) && message[1] == (index / 16) % 128 &&
             message[2] == (index / 2048) % 128)) {
      index++;
    }
    ASSERT_LT(index, sent) << "message " << m << " is no message that was sent, or out of order";
    index++;
  }
  EXPECT_GE(dropped, 1);
}

TEST_F(SerialMidiDeviceTest, APortThatGoesAwayIsClosedByTheServiceWithOneLineEach) {
  // Both recorders outlive the service, so lines written while it is destroyed are counted too.
  LogLines log;
  StatusLines status;
  // Kept because the service below is a local object; the earlier instance is put back at the end.
  MidiService* previous = MidiService::GetInstance();
  {
    MidiService service;
    MidiService::Install(&service);
    // The test never deletes the device after Insert and uses the pointer only while the service
    // exists.
    auto* device = new DINGOOSerialMidiDevice();
    service.Insert(device);
    CountingPoster poster;
    service.Start();
    // The name has to equal the device's GetName, or the service would find no output to open on
    // player start.
    service.SetDeviceName("RS-97 Serial");
    testing::internal::CaptureStdout();
    service.OnPlayerStart();
    ASSERT_TRUE(service.HasOutput());
    // Opening the output sends nothing by itself, so the next read holds just the note.
    EXPECT_EQ(Wire(terminal.Read(0.05)), "");
    const MidiMessage note{0x90, 0x3C, 0x7F};
    device->SendQueue(&note, 1, MidiTime{});
    EXPECT_EQ(Wire(terminal.Read()), "90 3C 7F");

    // Once the controlling side is closed, writes to the terminal side fail. The note that arrived
    // before shows that the port worked until now.
    terminal.CloseController();
    // One deadline of ten seconds covers both waits below.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Keeps queuing so that the device has something to fail on.
    while (!device->HasFailed() && std::chrono::steady_clock::now() < until) {
      device->SendQueue(&note, 1, MidiTime{});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(device->HasFailed());
    // The sender marks the failure just before it posts.
    while (poster.Targets().empty() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One notification, however many messages were queued around the failure.
    EXPECT_EQ(poster.Targets().size(), 1u);
    // The device marks itself failed; the output is expected to be gone and the device closed only
    // after this call.
    service.ProcessPending();
    EXPECT_FALSE(service.HasOutput());
    EXPECT_FALSE(device->IsOpen());
    // Later ticks queue nothing and nothing breaks.
    service.OnTick();
    service.QueueMessage(note);
    service.ProcessPending();
    testing::internal::GetCapturedStdout();
  }
  MidiService::Install(previous);
  // The search text stops at the parenthesis, so the reason that follows it is not checked.
  EXPECT_EQ(log.Count("[MIDI] Lost RS-97 Serial ("), 1);
  EXPECT_EQ(status.lines, std::vector<std::string>{"MIDI output lost: RS-97 Serial"});
}
