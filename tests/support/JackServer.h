// A JACK server of its own for a test: "jackd" with its dummy backend (no sound card), under
// a name no other server has, made the default server of the process (JACK_DEFAULT_SERVER)
// while it runs; and a probe client of the test's own with one MIDI input and one MIDI output
// port. The probe keeps every event that reaches its input with its frame on the server's
// clock, and sends what the test hands it in its next period. Test's main thread; the
// probe's process callback on the server's thread.
#pragma once

#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace jacktest {

class JackServer {
public:
  // Starts the server at the rate and period given; IsRunning tells whether it came up.
  JackServer(int rate = 44100, int period = 1024) {
    name_ = "velmora-test-" + std::to_string(getpid());
    const std::string jackd = Find("jackd");
    if (jackd.empty()) {
      why_ = "jackd is not installed";
      return;
    }
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    const std::string rateText = std::to_string(rate);
    const std::string periodText = std::to_string(period);
    std::vector<std::string> arguments = {jackd, "--no-realtime", "-n", name_, "-d", "dummy",
                                          "-r", rateText, "-p", periodText};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
      argv.push_back(&argument[0]);
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, jackd.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
      why_ = "jackd could not be started";
    }
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ < 0) {
      return;
    }
    // Up when a client can open on it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      jack_status_t status;
      if (jack_client_t* client = jack_client_open("velmora-test-wait", JackNoStartServer, &status)) {
        jack_client_close(client);
        running_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why_ = "jackd did not come up";
  }

  ~JackServer() {
    Stop();
    unsetenv("JACK_DEFAULT_SERVER");
  }

  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  bool IsRunning() const { return running_; }
  const std::string& Why() const { return why_; }

  // Ends the server, as a user stopping it would.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    running_ = false;
  }

private:
  static std::string Find(const char* program) {
    const char* path = std::getenv("PATH");
    std::string paths = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= paths.size()) {
      size_t end = paths.find(':', start);
      if (end == std::string::npos) {
        end = paths.size();
      }
      const std::string candidate = paths.substr(start, end - start) + "/" + program;
      if (access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
      start = end + 1;
    }
    return "";
  }

  std::string name_;
  std::string why_;
  pid_t pid_ = -1;
  bool running_ = false;
};

// One event the probe received: its frame on the server's clock and its bytes.
struct ProbeEvent {
  uint32_t frame = 0;
  uint8_t size = 0;
  std::array<uint8_t, 3> bytes{};
};

class JackProbe {
public:
  static constexpr int kCapacity = 8192;

  JackProbe() : events_(kCapacity) {
    jack_status_t status;
    client_ = jack_client_open("velmora-test-probe", JackNoStartServer, &status);
    if (client_ == nullptr) {
      return;
    }
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, Process, this);
    jack_set_xrun_callback(client_, Xrun, this);
    if (in_ == nullptr || out_ == nullptr || jack_activate(client_) != 0) {
      jack_client_close(client_);
      client_ = nullptr;
    }
  }
  ~JackProbe() {
    if (client_ != nullptr) {
      jack_deactivate(client_);
      jack_client_close(client_);
    }
  }
  JackProbe(const JackProbe&) = delete;
  JackProbe& operator=(const JackProbe&) = delete;

  bool IsOpen() const { return client_ != nullptr; }
  jack_client_t* Client() const { return client_; }
  // Connects a port of another client ("velmora:midi_out") to the probe's input, or the
  // probe's output to a port of another client.
  bool Listen(const char* source) {
    return jack_connect(client_, source, jack_port_name(in_)) == 0;
  }
  bool Feed(const char* destination) {
    return jack_connect(client_, jack_port_name(out_), destination) == 0;
  }

  // Periods the server reported lost (xruns) so far: a period that was not processed in time
  // moves its events to the next one.
  int GetXruns() const { return xruns_.load(std::memory_order_acquire); }

  // The events received so far.
  std::vector<ProbeEvent> Received() const {
    const int count = count_.load(std::memory_order_acquire);
    return std::vector<ProbeEvent>(events_.begin(), events_.begin() + count);
  }
  // Bytes for the next period of the probe's output, as one event at its start.
  void Send(const std::vector<uint8_t>& bytes) {
    while (pending_.load(std::memory_order_acquire)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    outgoing_ = bytes;
    pending_.store(true, std::memory_order_release);
  }

private:
  static int Xrun(void* argument) {
    static_cast<JackProbe*>(argument)->xruns_.fetch_add(1, std::memory_order_acq_rel);
    return 0;
  }

  static int Process(jack_nframes_t frames, void* argument) {
    auto* self = static_cast<JackProbe*>(argument);
    const jack_nframes_t start = jack_last_frame_time(self->client_);
    void* in = jack_port_get_buffer(self->in_, frames);
    const jack_nframes_t count = jack_midi_get_event_count(in);
    for (jack_nframes_t i = 0; i < count; i++) {
      jack_midi_event_t event;
      const int at = self->count_.load(std::memory_order_relaxed);
      if (jack_midi_event_get(&event, in, i) != 0 || at >= kCapacity) {
        continue;
      }
      ProbeEvent& kept = self->events_[at];
      kept.frame = start + event.time;
      kept.size = static_cast<uint8_t>(event.size < 3 ? event.size : 3);
      for (int b = 0; b < kept.size; b++) {
        kept.bytes[b] = event.buffer[b];
      }
      self->count_.store(at + 1, std::memory_order_release);
    }
    void* out = jack_port_get_buffer(self->out_, frames);
    jack_midi_clear_buffer(out);
    if (self->pending_.load(std::memory_order_acquire)) {
      jack_midi_event_write(out, 0, self->outgoing_.data(), self->outgoing_.size());
      self->pending_.store(false, std::memory_order_release);
    }
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* in_ = nullptr;
  jack_port_t* out_ = nullptr;
  std::vector<ProbeEvent> events_;
  std::atomic<int> count_{0};
  std::vector<uint8_t> outgoing_;
  std::atomic<bool> pending_{false};
  std::atomic<int> xruns_{0};
};

} // namespace jacktest
