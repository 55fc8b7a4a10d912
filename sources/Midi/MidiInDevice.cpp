// A MIDI input's channels; see the header for threads.
#include "Midi/MidiInDevice.h"

#include "Midi/MidiService.h"
#include "System/Config.h"
#include "System/Console/Trace.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// A decimal field of digits only, at most three of them; -1 for anything else.
int ReadNumber(const std::string& text) {
  // Three digits keep the value at 999 or less, so the sum cannot overflow; the upper limit is
  // left to the caller. Leading zeros pass: "7" and "007" both give 7 and name the same channel.
  if (text.empty() || text.size() > 3) {
    return -1;
  }
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return -1;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

// The step of a relative controller value; 0 for none.
int RelativeStep(int encoding, int value) {
  // Zero has to leave before the switch, since the offset encoding would turn it into a step of
  // -64.
  if (value == 0) {
    return 0;
  }
  switch (encoding) {
  case 2: // two's complement
    // 1 gives +1, 127 gives -1 and 65 gives -63; 64 itself counts as +64.
    return value > 64 ? value - 128 : value;
  case 3: // sign and magnitude
    // 1 gives +1, 65 gives -1 and 127 gives -63.
    return value < 65 ? value : 64 - value;
  case 4: // 64 minus
    return value <= 64 ? -value : value - 64;
  default: // offset 64
    return value - 64;
  }
}

} // namespace

MidiInDevice::MidiInDevice(const char* name) : ControllerSource("midi", name) {
  // Only the presence of the setting counts, not its value.
  dumpEvents_ = Config::GetInstance()->GetValue("DUMPEVENT") != nullptr;
}

MidiInDevice::~MidiInDevice() = default;

bool MidiInDevice::Start() {
  if (!StartDriver()) {
    return false;
  }
  // Set only after the driver started. A message that arrives before this line waits in the queue,
  // because receiving does not look at the flag.
  running_.store(true, std::memory_order_release);
  return true;
}

void MidiInDevice::Stop() {
  running_.store(false, std::memory_order_release);
  StopDriver();
}

void MidiInDevice::ReportFailure() {
  // Only the first report since the last ClearFailure goes on to wake the main thread. The flag is
  // set even without a service, so the next ProcessQueues on a running device still finds it.
  if (failed_.exchange(true, std::memory_order_acq_rel)) {
    return;
  }
  if (MidiService* service = MidiService::GetInstance()) {
    service->RequestAttention();
  }
}

// Returns the address of the owning pointer, not the channel, so that GetChannel can fill an empty
// slot. "2:cc*:10" gives controllers_[2][10] with encoding 2 and wrap. The outputs are set before
// the first early return and are therefore defined even when the result is null.
std::unique_ptr<MidiChannel>* MidiInDevice::Slot(const char* name, bool& toggle, int& encoding,
                                                 bool& wrap, bool& fine) {
  toggle = false;
  encoding = 0;
  wrap = false;
  fine = false;
  if (name == nullptr) {
    return nullptr;
  }
  const std::string text(name);
  const size_t first = text.find(':');
  if (first == std::string::npos) {
    return nullptr;
  }
  // The second colon is required even where no number follows: "0:pb:" names the pitch bend of
  // channel 0, "0:pb" names nothing.
  const size_t second = text.find(':', first + 1);
  if (second == std::string::npos) {
    return nullptr;
  }
  const int midiChannel = ReadNumber(text.substr(0, first));
  if (midiChannel < 0 || midiChannel >= kMidiChannels) {
    return nullptr;
  }
  const std::string type = text.substr(first + 1, second - first - 1);
  // Pitch bend, channel pressure and program belong to the MIDI channel: no number.
  if (type == "pb") {
    return &pitchBends_[midiChannel];
  }
  if (type == "cat") {
    return &channelPressures_[midiChannel];
  }
  if (type == "pc") {
    return &programs_[midiChannel];
  }
  const int number = ReadNumber(text.substr(second + 1));
  if (number < 0 || number >= kNumbers) {
    return nullptr;
  }
  if (type == "note") {
    return &notes_[midiChannel][number];
  }
  if (type == "note+") {
    // "note" and "note+" share one slot, so whichever is requested first settles whether that note
    // toggles.
    toggle = true;
    return &notes_[midiChannel][number];
  }
  if (type == "at") {
    return &pressures_[midiChannel][number];
  }
  if (type.compare(0, 2, "cc") != 0) {
    // "activity" and anything else name no channel.
    return nullptr;
  }
  if (type.size() > 2) {
    switch (type[2]) {
    case '|':
      encoding = 1;
      fine = true;
      break;
    case '+':
      encoding = 2;
      break;
    case '*':
      encoding = 2;
      wrap = true;
      break;
    case '-':
      encoding = 3;
      break;
    case '_':
      encoding = 4;
      break;
    case '=':
      encoding = 5;
      break;
    default:
      // "," and "." to "<", and any other mark: absolute.
      encoding = 0;
      break;
    }
    // Any character after the mark turns wrapping on, whatever it is: "cc-x" is sign and magnitude
    // with wrap.
    if (type.size() > 3) {
      wrap = true;
    }
  }
  return &controllers_[midiChannel][number];
}

Channel* MidiInDevice::GetChannel(const char* name) {
  bool toggle;
  int encoding;
  bool wrap;
  bool fine;
  std::unique_ptr<MidiChannel>* slot = Slot(name, toggle, encoding, wrap, fine);
  if (slot == nullptr) {
    return nullptr;
  }
  if (*slot == nullptr) {
    // The first request decides how the channel reads its data.
    *slot = std::make_unique<MidiChannel>(name);
    (*slot)->toggle = toggle;
    (*slot)->encoding = encoding;
    (*slot)->wrap = wrap;
    (*slot)->fine = fine;
    // The slot keeps ownership. It is never emptied while the device lives, so the plain pointer
    // stays valid.
    made_.push_back(slot->get());
  }
  return slot->get();
}

void MidiInDevice::ReceiveMessage(const MidiMessage& message) {
  if (!queue_.Push(message)) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
  }
}

void MidiInDevice::ReceiveBytes(const uint8_t* bytes, int count) {
  MidiMessage message;
  for (int i = 0; i < count; i++) {
    if (parser_.Feed(bytes[i], message)) {
      ReceiveMessage(message);
    }
  }
}

// Notification waits until the queue is drained: however many messages touched a channel, its
// observers are called after the last of them was applied.
void MidiInDevice::ProcessQueue() {
  MidiMessage message;
  while (queue_.Pop(message)) {
    ApplyMessage(message);
  }
  for (MidiChannel* channel : made_) {
    channel->NotifyObservers(nullptr);
  }
}

void MidiInDevice::SetFineHalf(MidiChannel& channel, int value, bool high) {
  // The current value back as a 14-bit number: value = (n + 1) / 16384, 0.0 for n = 0.
  const float current = channel.GetValue();
  // Undoes the formula at the end of this method, so the half that is not being set survives. 8193
  // / 16384 gives back n = 8192.
  int number = current <= 0.0f ? 0 : static_cast<int>(std::lround(current * 16384.0f)) - 1;
  number = number < 0 ? 0 : (number > 16383 ? 16383 : number);
  if (high) {
    // The coarse half replaces the upper seven bits and keeps the lower ones. From 0, a coarse 64
    // gives 8192; a fine 5 after it gives 8197.
    number = (value << 7) | (number & 0x7F);
  } else {
    number = (number & ~0x7F) | value;
  }
  channel.SetValue(number == 0 ? 0.0f : (number + 1) / 16384.0f, true);
}

void MidiInDevice::SetEncoded(MidiChannel& channel, int value) {
  const float scale = static_cast<float>(channel.range / 2 - 1);
  switch (channel.encoding) {
  case 0:
    // With a range of 256, 63 gives 0.5 and 127 gives 1.0. Zero is set apart because the formula
    // would give 1/128 and the control could never reach 0.0.
    channel.SetValue(value == 0 ? 0.0f : (value + 1) * 2.0f / channel.range, true);
    return;
  case 1:
    SetFineHalf(channel, value, true);
    return;
  default: {
    const int step = RelativeStep(channel.encoding, value);
    if (step == 0) {
      return;
    }
    // Relative data moves the current value: with a range of 256 the scale is 127, so a step of +1
    // adds 1/127.
    float next = channel.GetValue() + step / scale;
    if (channel.wrap) {
      // Exactly 1.0 and 0.0 are both kept; only a value beyond them comes round, 1.02 to 0.02 for
      // example.
      if (next > 1.0f) {
        next -= 1.0f;
      } else if (next < 0.0f) {
        next += 1.0f;
      }
    } else {
      next = next < 0.0f ? 0.0f : (next > 1.0f ? 1.0f : next);
    }
    channel.SetValue(next, true);
    return;
  }
  }
}

void MidiInDevice::ApplyController(int midiChannel, int controller, int value) {
  if (dumpEvents_) {
    Trace::Log("EVENT", "midi:cc:%d:%d", controller, value);
  }
  // A controller 32 above one requested with "|" is its fine half: 39 completes 7. It then goes to
  // that channel alone, and a channel requested for 39 itself gets nothing.
  if (controller >= 32) {
    MidiChannel* coarse = controllers_[midiChannel][controller - 32].get();
    if (coarse != nullptr && coarse->fine) {
      SetFineHalf(*coarse, value, false);
      return;
    }
  }
  MidiChannel* channel = controllers_[midiChannel][controller].get();
  if (channel != nullptr) {
    SetEncoded(*channel, value);
  }
}

void MidiInDevice::ApplyMessage(const MidiMessage& message) {
  const int kind = message.status & 0xF0;
  const int midiChannel = message.status & 0x0F;
  // Data bytes above 127 cannot come from the parser; a driver handing whole messages may
  // pass anything, so they are kept to 7 bits before they index a table.
  const int data1 = message.data1 & 0x7F;
  const int data2 = message.data2 & 0x7F;
  switch (kind) {
  case MIDI_NOTE_ON: {
    if (dumpEvents_) {
      Trace::Log("EVENT", "midi:note:%d", data1);
    }
    MidiChannel* note = notes_[midiChannel][data1].get();
    if (note == nullptr) {
      break;
    }
    // A note-on with velocity 0 is a release. Any other velocity counts the same, as 1.0 or as one
    // flip of a toggle.
    if (data2 > 0) {
      note->SetValue(note->toggle ? (note->GetValue() > 0.5f ? 0.0f : 1.0f) : 1.0f, true);
    } else if (!note->toggle) {
      note->SetValue(0.0f, true);
    }
    break;
  }
  case MIDI_NOTE_OFF: {
    MidiChannel* note = notes_[midiChannel][data1].get();
    // A toggle ignores the release, or each press would last only as long as the key is held.
    if (note != nullptr && !note->toggle) {
      note->SetValue(0.0f, true);
    }
    break;
  }
  case MIDI_POLY_PRESSURE: {
    MidiChannel* pressure = pressures_[midiChannel][data1].get();
    if (pressure != nullptr) {
      // Unlike absolute controllers there is no + 1 here: with a range of 256, 0 gives 0.0 and 127
      // gives 127 / 127 = 1.0.
      pressure->SetValue(data2 / static_cast<float>(pressure->range / 2 - 1), true);
    }
    break;
  }
  case MIDI_CHANNEL_PRESSURE:
  case MIDI_PROGRAM_CHANGE: {
    // Both kinds carry their value in the first data byte, so they differ only in the table.
    MidiChannel* channel = kind == MIDI_CHANNEL_PRESSURE ? channelPressures_[midiChannel].get()
                                                         : programs_[midiChannel].get();
    if (channel != nullptr) {
      channel->SetValue(data1 / static_cast<float>(channel->range / 2 - 1), true);
    }
    break;
  }
  case MIDI_PITCH_BEND: {
    MidiChannel* bend = pitchBends_[midiChannel].get();
    if (bend != nullptr) {
      // The first byte is the low half. The weight of 127 puts the centre (0, 64) at 8128 / 16256
      // = 0.5 and the top (127, 127) at 1.0.
      bend->SetValue((data1 + data2 * 127) / 16256.0f, true);
    }
    break;
  }
  case MIDI_CONTROLLER:
    ApplyController(midiChannel, data1, data2);
    break;
  default:
    // System messages carry nothing for the channels.
    break;
  }
}
