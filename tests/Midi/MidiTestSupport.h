// Helpers of the MIDI tests: messages as the hex text of their bytes on the wire, a queue
// that records what the instruments send, an output device that records what the service
// releases, and configuration keys set for one test. Main thread of the tests.
#pragma once

#include "Midi/MidiOutDevice.h"
#include "Model/Instruments/I_MidiQueue.h"
#include "System/Config.h"

#include <cstdio>
#include <string>
#include <vector>

namespace miditest {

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
    Config* config = Config::GetInstance();
    for (const std::string& key : keys_) {
      if (Variable* variable = config->FindVariable(key.c_str())) {
        config->Remove(*variable);
      }
    }
  }

private:
  std::vector<std::string> keys_;
  std::vector<std::string> arguments_;
};

} // namespace miditest
