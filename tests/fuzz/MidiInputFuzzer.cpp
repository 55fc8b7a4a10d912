// Feeds arbitrary bytes to the MIDI input parser and to an input device whose channels cover
// every type, encoding and mark, in pieces as a driver hands them over. Every message the
// parser completes is well formed, and every channel value stays within 0.0 to 1.0.
#include "Midi/MidiInDevice.h"
#include "Midi/MidiInParser.h"
#include "SilentLog.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class FuzzInDevice : public MidiInDevice {
public:
  FuzzInDevice() : MidiInDevice("fuzz") {}
  bool Init() override { return true; }
  void Close() override {}
  void Feed(const uint8_t* bytes, int count) { ReceiveBytes(bytes, count); }

protected:
  bool StartDriver() override { return true; }
  void StopDriver() override {}
};

constexpr const char* kChannels[] = {
    "0:note:60", "0:note+:62", "1:at:60",   "0:pb:0",   "15:cat:0", "0:pc:0",
    "0:cc:7",    "0:cc|:1",    "0:cc+:16",  "0:cc*:17", "0:cc-:18", "0:cc_:19",
    "0:cc=:20",  "0:cc,:21",   "0:cc+w:22", "0:cc:33",  "0:cc:127", "9:note:127",
};

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLog();

  MidiInParser parser;
  MidiMessage message;
  for (size_t i = 0; i < size; i++) {
    if (!parser.Feed(data[i], message)) {
      continue;
    }
    Check(message.status >= 0x80);
    const int length = MidiWireLength(message.status);
    if (message.status < 0xF0) {
      Check(message.data1 < 0x80);
      Check(length == 2 ? message.data2 == MIDI_NO_DATA : message.data2 < 0x80);
    }
  }

  FuzzInDevice device;
  std::vector<Channel*> channels;
  for (const char* name : kChannels) {
    Channel* channel = device.GetChannel(name);
    Check(channel != nullptr);
    channels.push_back(channel);
  }
  // The first byte sets the size of the pieces the rest arrives in.
  const int piece = size > 0 ? 1 + data[0] % 17 : 1;
  for (size_t at = 1; at < size; at += piece) {
    const int count = static_cast<int>(size - at < static_cast<size_t>(piece) ? size - at : piece);
    device.Feed(data + at, count);
    device.ProcessQueue();
    for (Channel* channel : channels) {
      const float value = channel->GetValue();
      Check(!std::isnan(value) && value >= 0.0f && value <= 1.0f);
    }
  }
  return 0;
}
