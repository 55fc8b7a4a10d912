// Helpers of the MIDI tests (the service and input tests, the serial and JACK devices, MIDI
// played through the sound device): messages as the hex text of their bytes on the wire, a
// queue that records what the instruments send, an output device that records what the
// service releases, configuration keys, the log, the status line and the main loop's poster
// captured while a test runs, and the steady clock the devices time their queues by. Main
// thread of the tests.
#pragma once

#include "Midi/MidiOutDevice.h"
#include "Model/Instruments/I_MidiQueue.h"
#include "Model/Status.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/Process/EventPoster.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace miditest {

// Sets one configuration key as the command line does ("MIDISERIALPORT", "/dev/pts/3").
inline void SetKey(const std::string& key, const std::string& value) {
  std::string program = "test";
  std::string argument = key + "=" + value;
  char* argv[] = {&program[0], &argument[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}

// Removes a key, so that the next test of the program does not see it.
inline void RemoveKey(const std::string& key) {
  Config* config = Config::GetInstance();
  if (Variable* variable = config->FindVariable(key.c_str())) {
    config->Remove(*variable);
  }
}

// Seconds on the steady clock, the clock of the devices' queue times.
inline double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "B0 07 7F 90 3C 7F": the bytes each message has on the wire, in order.
inline std::string Wire(const std::vector<MidiMessage>& messages) {
  std::string text;
  for (const MidiMessage& message : messages) {
    const uint8_t bytes[3] = {message.status, message.data1, message.data2};
    const int length = MidiWireLength(message.status);
    for (int i = 0; i < length; i++) {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%02X", bytes[i]);
      if (!text.empty()) {
        text += ' ';
      }
      text += hex;
    }
  }
  return text;
}

inline std::string Wire(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof(hex), "%02X", byte);
    if (!text.empty()) {
      text += ' ';
    }
    text += hex;
  }
  return text;
}

// Installed as the instruments' queue while it lives.
class RecordingQueue : public I_MidiQueue {
public:
  RecordingQueue() : previous_(I_MidiQueue::GetInstance()) { I_MidiQueue::Install(this); }
  ~RecordingQueue() override { I_MidiQueue::Install(previous_); }
  void QueueMessage(const MidiMessage& message) override { messages.push_back(message); }
  // What was queued since the last call, as wire text.
  std::string Take() {
    std::string text = Wire(messages);
    messages.clear();
    return text;
  }
  std::vector<MidiMessage> messages;

private:
  I_MidiQueue* previous_;
};

// An output that keeps every released queue with its time.
class CaptureDevice : public MidiOutDevice {
public:
  struct Release {
    std::vector<MidiMessage> messages;
    MidiTime when;
  };

  explicit CaptureDevice(const char* name = "capture") : MidiOutDevice(name) {}

  bool Init() override {
    inits++;
    open = opens;
    return opens;
  }
  void Close() override {
    closes++;
    open = false;
  }
  bool Start() override { return starts; }
  void Stop() override { stops++; }
  void SendQueue(const MidiMessage* messages, int count, const MidiTime& when) override {
    releases.push_back(Release{std::vector<MidiMessage>(messages, messages + count), when});
  }
  void SendMessage(const MidiMessage& message) override {
    releases.push_back(Release{{message}, MidiTime{}});
  }
  void Vanish(const char* reason) { ReportFailure(reason); }

  // Every released message, as wire text.
  std::string Sent() const {
    std::vector<MidiMessage> all;
    for (const Release& release : releases) {
      all.insert(all.end(), release.messages.begin(), release.messages.end());
    }
    return Wire(all);
  }

  bool opens = true;
  bool starts = true;
  bool open = false;
  int inits = 0;
  int closes = 0;
  int stops = 0;
  std::vector<Release> releases;
};

// Sets configuration keys for the life of the object; they are removed afterwards (tests of
// one program share the configuration).
class ScopedConfig {
public:
  explicit ScopedConfig(std::vector<std::string> settings) {
    for (const std::string& setting : settings) {
      keys_.push_back(setting.substr(0, setting.find('=')));
      arguments_.push_back(setting);
    }
    std::vector<char*> argv;
    std::string program = "test";
    argv.push_back(&program[0]);
    for (std::string& argument : arguments_) {
      argv.push_back(&argument[0]);
    }
    Config::GetInstance()->ProcessArguments(static_cast<int>(argv.size()), argv.data());
  }
  ~ScopedConfig() {
    for (const std::string& key : keys_) {
      RemoveKey(key);
    }
  }

private:
  std::vector<std::string> keys_;
  std::vector<std::string> arguments_;
};

// The log lines written while it lives.
class LogLines : public Trace::Logger {
public:
  LogLines() : previous_(Trace::GetInstance()->SetLogger(this)) {}
  ~LogLines() override { Trace::GetInstance()->SetLogger(previous_); }
  void AddLine(const char* line) override { lines.push_back(line); }
  // How many lines hold the text.
  int Count(const std::string& text) const {
    int count = 0;
    for (const std::string& line : lines) {
      count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
  }
  std::vector<std::string> lines;

private:
  Trace::Logger* previous_;
};

// The status line's texts while it lives (it is the installed status line until then).
class StatusLines : public Status {
public:
  StatusLines() : previous_(Status::GetInstance()) { Status::Install(this); }
  ~StatusLines() override { Status::Install(previous_); }
  void Print(const char* text) override { lines.push_back(text); }
  std::vector<std::string> lines;

private:
  Status* previous_;
};

// The main loop's poster while it lives: keeps every target that asked for the main thread
// (devices post from their own threads).
class CountingPoster : public EventPoster {
public:
  CountingPoster() : previous_(EventPoster::GetInstance()) { EventPoster::Install(this); }
  ~CountingPoster() override { EventPoster::Install(previous_); }
  bool Post(I_PostedEventTarget& target, int32_t) override {
    std::lock_guard<std::mutex> hold(mutex_);
    targets_.push_back(&target);
    return true;
  }
  // The targets posted for so far, in order.
  std::vector<I_PostedEventTarget*> Targets() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return targets_;
  }

private:
  EventPoster* previous_;
  mutable std::mutex mutex_;
  std::vector<I_PostedEventTarget*> targets_;
};

} // namespace miditest
