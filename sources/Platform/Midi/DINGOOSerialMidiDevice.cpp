// The serial MIDI output; see the header for threads.
#include "Platform/Midi/DINGOOSerialMidiDevice.h"

#include "Foundation/NumberText.h"
#include "Platform/Midi/SerialPortRate.h"
#include "System/Config.h"
#include "System/Console/Trace.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How long Close waits for the sender and for the port to take the last bytes.
constexpr double kCloseWait = 0.25;

} // namespace

DINGOOSerialMidiDevice::DINGOOSerialMidiDevice() : MidiOutDevice(kName) {
  Config* config = Config::GetInstance();
  const char* port = config->GetValue("MIDISERIALPORT");
  port_ = port != nullptr && port[0] != '\0' ? port : kDefaultPort;
  const char* rate = config->GetValue("MIDISERIALRATE");
  if (rate != nullptr) {
    const int value = NumberText::ToInt(rate);
    if (value > 0) {
      rate_ = value;
    } else {
      Trace::Error("MIDISERIALRATE %s is no rate; using %d", rate, kDefaultRate);
    }
  }
}

DINGOOSerialMidiDevice::~DINGOOSerialMidiDevice() {
  Close();
}

bool DINGOOSerialMidiDevice::Init() {
  if (descriptor_ >= 0) {
    return true;
  }
  std::printf("about to open port\n");
  // Not the controlling terminal of the program, and never blocking it.
  const int descriptor = open(port_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Descriptor 0 counts as a failure too (the port would be standing in for the standard
  // input); it is closed rather than leaked.
  if (descriptor < 1) {
    if (descriptor == 0) {
      close(descriptor);
    }
    std::printf("Failed to open %s\n", port_.c_str());
    return false;
  }
  std::printf("opened serial successfully\n");
  struct termios settings;
  bool applied = tcgetattr(descriptor, &saved_) == 0 && tcgetattr(descriptor, &settings) == 0;
  if (applied) {
    const speed_t standard = SerialPortRate::StandardConstant(rate_);
    settings.c_iflag = IGNPAR;
    settings.c_oflag = 0;
    settings.c_cflag = (standard != 0 ? standard : B38400) | CS8 | CLOCAL;
    settings.c_lflag = 0;
    tcflush(descriptor, TCIFLUSH);
    applied = tcsetattr(descriptor, TCSANOW, &settings) == 0;
    // A rate termios has no name for (MIDI's own 31250) goes through the free setting.
    if (applied && standard == 0) {
      applied = SerialPortRate::SetFreeRate(descriptor, rate_);
    }
  }
  if (!applied) {
    std::printf("Failed to set attributes\n");
    close(descriptor);
    return false;
  }
  std::printf("Serial attributes set\n");
  std::fflush(stdout);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) {
    tcsetattr(descriptor, TCSANOW, &saved_);
    close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  ClearFailure();
  queue_.Clear();
  buffered_ = 0;
  idle_.store(true, std::memory_order_release);
  dropped_.store(0, std::memory_order_relaxed);
  stopping_.store(false, std::memory_order_release);
  sender_ = std::thread([this] { Run(); });
  return true;
}

void DINGOOSerialMidiDevice::Close() {
  if (descriptor_ < 0) {
    return;
  }
  // What the service flushed before the close is due now: give the sender a moment.
  const double until = SteadySeconds() + kCloseWait;
  while (!HasFailed() && (!queue_.IsEmpty() || !idle_.load(std::memory_order_acquire)) &&
         SteadySeconds() < until) {
    Wake();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stopping_.store(true, std::memory_order_release);
  Wake();
  if (sender_.joinable()) {
    sender_.join();
  }
  // The settings change at once, so the last bytes are given the time to leave the port
  // at the old rate first.
  int waiting = 0;
  while (!HasFailed() && ioctl(descriptor_, TIOCOUTQ, &waiting) == 0 && waiting > 0 &&
         SteadySeconds() < until + kCloseWait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  tcsetattr(descriptor_, TCSANOW, &saved_);
  close(descriptor_);
  close(wake_);
  descriptor_ = -1;
  wake_ = -1;
  queue_.Clear();
}

void DINGOOSerialMidiDevice::Wake() {
  if (wake_ >= 0) {
    const uint64_t one = 1;
    // The counter only has to be non-zero; a full one (never, in practice) wakes too.
    ssize_t written = write(wake_, &one, sizeof(one));
    (void)written;
  }
}

void DINGOOSerialMidiDevice::Enqueue(const MidiMessage& message, double seconds) {
  if (descriptor_ < 0 || HasFailed()) {
    return;
  }
  const int length = MidiWireLength(message.status);
  if (length == 0) {
    return;
  }
  Pending pending{
      seconds, {message.status, message.data1, message.data2}, static_cast<uint8_t>(length)};
  if (!queue_.Push(pending)) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
  }
}

void DINGOOSerialMidiDevice::SendQueue(const MidiMessage* messages, int count,
                                       const MidiTime& when) {
  for (int i = 0; i < count; i++) {
    Enqueue(messages[i], when.seconds);
  }
  Wake();
}

void DINGOOSerialMidiDevice::SendMessage(const MidiMessage& message) {
  Enqueue(message, -1.0);
  Wake();
}

void DINGOOSerialMidiDevice::Fail(const char* what, int error) {
  char reason[96];
  std::snprintf(reason, sizeof(reason), "%s %s: %s", what, port_.c_str(), std::strerror(error));
  ReportFailure(reason);
}

bool DINGOOSerialMidiDevice::WriteBuffer() {
  while (buffered_ > 0) {
    const ssize_t written = write(descriptor_, buffer_, buffered_);
    if (written > 0) {
      buffered_ -= static_cast<int>(written);
      std::memmove(buffer_, buffer_ + written, buffered_);
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;
    }
    if (written < 0 && errno == EINTR) {
      continue;
    }
    Fail("cannot write", written < 0 ? errno : EIO);
    return false;
  }
  return true;
}

void DINGOOSerialMidiDevice::Run() {
  bool failed = false;
  while (!stopping_.load(std::memory_order_acquire)) {
    const double now = SteadySeconds();
    // Every message that is due moves to the port's buffer whole, or is dropped whole.
    while (const Pending* next = queue_.Peek()) {
      if (next->seconds > now) {
        break;
      }
      Pending pending;
      queue_.Pop(pending);
      if (failed) {
        continue;
      }
      if (buffered_ + pending.length > kBufferSize) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        continue;
      }
      std::memcpy(buffer_ + buffered_, pending.bytes, pending.length);
      buffered_ += pending.length;
      std::printf("Sending 0x%x 0x%x 0x%x\n", pending.bytes[0], pending.bytes[1], pending.bytes[2]);
    }
    if (!failed && buffered_ > 0) {
      failed = !WriteBuffer();
      if (failed) {
        buffered_ = 0;
      }
    }
    idle_.store(buffered_ == 0 && queue_.IsEmpty(), std::memory_order_release);

    // Sleep until the next message is due, the port takes more bytes or the service wakes us.
    struct pollfd waits[2];
    waits[0] = {wake_, POLLIN, 0};
    waits[1] = {descriptor_, static_cast<short>(buffered_ > 0 ? POLLOUT : 0), 0};
    struct timespec timeout;
    struct timespec* wait = nullptr;
    if (const Pending* next = queue_.Peek()) {
      double seconds = next->seconds - SteadySeconds();
      seconds = seconds < 0.0 ? 0.0 : seconds;
      timeout.tv_sec = static_cast<time_t>(seconds);
      timeout.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
      wait = &timeout;
    }
    const int ready = ppoll(waits, failed ? 1 : 2, wait, nullptr);
    if (ready < 0 && errno != EINTR) {
      Fail("cannot wait for", errno);
      failed = true;
      continue;
    }
    if ((waits[0].revents & POLLIN) != 0) {
      uint64_t count;
      ssize_t got = read(wake_, &count, sizeof(count));
      (void)got;
    }
    if (!failed && (waits[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      Fail("lost", EIO);
      failed = true;
      buffered_ = 0;
    }
  }
  std::fflush(stdout);
}
