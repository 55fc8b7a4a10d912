// The JACK MIDI output; see the header for threads.
#include "Platform/Midi/JACKMidiOutDevice.h"

#include "Midi/MidiDeviceClock.h"
#include "Platform/Midi/JACKMidiClient.h"

#include <jack/midiport.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

JACKMidiOutDevice::JACKMidiOutDevice(JACKMidiClient& client)
    : MidiOutDevice(kName), client_(client) {}

JACKMidiOutDevice::~JACKMidiOutDevice() {
  Close();
}

bool JACKMidiOutDevice::Init() {
  if (port_ != nullptr) {
    return true;
  }
  if (!client_.Acquire()) {
    return false;
  }
  port_ = client_.RegisterPort(kPortName, true);
  if (port_ == nullptr) {
    client_.Release();
    return false;
  }
  ClearFailure();
  events_.Clear();
  anchored_ = false;
  dropped_.store(0, std::memory_order_relaxed);
  anchors_.store(0, std::memory_order_relaxed);
  client_.SetOutput(this);
  return true;
}

void JACKMidiOutDevice::Close() {
  if (port_ == nullptr) {
    return;
  }
  // What the service flushed before the close leaves in the next period or two.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  while (!HasFailed() && !events_.IsEmpty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  client_.SetOutput(nullptr);
  client_.UnregisterPort(port_);
  port_ = nullptr;
  client_.Release();
  events_.Clear();
}

void JACKMidiOutDevice::Push(const MidiMessage& message, jack_nframes_t frame) {
  const int length = MidiWireLength(message.status);
  if (length == 0) {
    return;
  }
  Event event{frame, {message.status, message.data1, message.data2}, static_cast<uint8_t>(length)};
  if (!events_.Push(event)) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
  }
}

void JACKMidiOutDevice::SendQueue(const MidiMessage* messages, int count, const MidiTime& when) {
  if (port_ == nullptr || HasFailed() || count <= 0) {
    return;
  }
  jack_client_t* client = client_.Get();
  const jack_nframes_t now = jack_frame_time(client);
  jack_nframes_t frame = now;
  if (when.seconds >= 0.0) {
    const double rate = client_.GetSampleRate();
    // Where the clocks put the queue, and where the anchor does.
    // A period is written at its start: an event is placed one period later than the clocks
    // say, so that it is still ahead of the period that plays it when it arrives.
    const double ahead = (when.seconds - SteadySeconds()) * rate;
    const jack_nframes_t estimate =
        now + static_cast<jack_nframes_t>(std::lround(ahead)) + jack_get_buffer_size(client);
    const double scale = rate / MidiDeviceClock::kRate;
    jack_nframes_t anchored =
        anchorJack_ + static_cast<jack_nframes_t>(
                          std::llround(static_cast<double>(when.frame - anchorFrame_) * scale));
    if (!anchored_ || std::abs(static_cast<int32_t>(anchored - estimate)) > kTolerance) {
      anchored_ = true;
      anchorFrame_ = when.frame;
      anchorJack_ = estimate;
      anchored = estimate;
      anchors_.fetch_add(1, std::memory_order_relaxed);
    }
    frame = anchored;
  }
  for (int i = 0; i < count; i++) {
    Push(messages[i], frame);
  }
}

void JACKMidiOutDevice::SendMessage(const MidiMessage& message) {
  if (port_ == nullptr || HasFailed()) {
    return;
  }
  Push(message, jack_frame_time(client_.Get()));
}

void JACKMidiOutDevice::Process(jack_nframes_t frames) {
  void* buffer = jack_port_get_buffer(port_, frames);
  jack_midi_clear_buffer(buffer);
  const jack_nframes_t start = jack_last_frame_time(client_.Get());
  int32_t last = 0;
  while (const Event* event = events_.Peek()) {
    int32_t offset = static_cast<int32_t>(event->frame - start);
    if (offset >= static_cast<int32_t>(frames)) {
      break;
    }
    // A late event goes first in this period; events never go out of order.
    if (offset < last) {
      offset = last;
    }
    if (jack_midi_event_write(buffer, static_cast<jack_nframes_t>(offset), event->bytes,
                              event->length) != 0) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
    }
    last = offset;
    Event done;
    events_.Pop(done);
  }
}

void JACKMidiOutDevice::OnServerLost() {
  ReportFailure("the JACK server stopped");
}
