// The shared JACK client; see the header for threads.
#include "Platform/Midi/JACKMidiClient.h"

#include "Midi/MidiService.h"
#include "Platform/Midi/JACKMidiInDevice.h"
#include "Platform/Midi/JACKMidiOutDevice.h"
#include "System/Console/Trace.h"

#include <jack/midiport.h>

// Shares one JACK client between the output and input devices by counting users: the first Acquire
// opens it and starts the helper thread, and the last Release takes both down. JACK's thread
// enters Process, which hands the period to whichever devices are attached. Work unfit for that
// thread travels through atomic flags and one semaphore to RunHelper, which calls the devices or
// the MIDI service.
JACKMidiClient::JACKMidiClient() {
  sem_init(&signal_, 0, 0);
}

JACKMidiClient::~JACKMidiClient() {
  if (client_ != nullptr) {
    // Forces the count to one so that Release closes the client even if several users remain.
    users_ = 1;
    Release();
  }
  sem_destroy(&signal_);
}

bool JACKMidiClient::Acquire() {
  if (client_ != nullptr) {
    users_++;
    return true;
  }
  jack_status_t status;
  jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
  if (client == nullptr) {
    Trace::Log("MIDI", "No JACK server (status 0x%x)", static_cast<unsigned>(status));
    return false;
  }
  client_ = client;
  sampleRate_ = static_cast<int>(jack_get_sample_rate(client_));
  // The last Release leaves stopping_ true, which would end a new helper at once.
  serverLost_.store(false, std::memory_order_release);
  inputPending_.store(false, std::memory_order_release);
  stopping_.store(false, std::memory_order_release);
  jack_set_process_callback(client_, Process, this);
  jack_on_shutdown(client_, Shutdown, this);
  if (jack_activate(client_) != 0) {
    Trace::Log("MIDI", "The JACK client could not be activated");
    jack_client_close(client_);
    client_ = nullptr;
    return false;
  }
  helper_ = std::thread([this] { RunHelper(); });
  users_ = 1;
  return true;
}

void JACKMidiClient::Release() {
  if (client_ == nullptr || --users_ > 0) {
    return;
  }
  stopping_.store(true, std::memory_order_release);
  // The helper sleeps in sem_wait, so the flag alone would not let the join return.
  sem_post(&signal_);
  if (helper_.joinable()) {
    helper_.join();
  }
  if (!serverLost_.load(std::memory_order_acquire)) {
    jack_deactivate(client_);
  }
  jack_client_close(client_);
  client_ = nullptr;
  sampleRate_ = 0;
  users_ = 0;
}

jack_port_t* JACKMidiClient::RegisterPort(const char* name, bool output) {
  if (client_ == nullptr) {
    return nullptr;
  }
  return jack_port_register(client_, name, JACK_DEFAULT_MIDI_TYPE,
                            output ? JackPortIsOutput : JackPortIsInput, 0);
}

void JACKMidiClient::UnregisterPort(jack_port_t* port) {
  if (client_ != nullptr && port != nullptr && !serverLost_.load(std::memory_order_acquire)) {
    jack_port_unregister(client_, port);
  }
}

// Process sets processing_ before it loads the pointers, while the setters store a pointer before
// reading processing_. In the single seq_cst order, either this loop sees the callback running or
// the callback sees the new pointer.
void JACKMidiClient::WaitForProcess() {
  while (processing_.load(std::memory_order_seq_cst)) {
    std::this_thread::yield();
  }
}

void JACKMidiClient::SetOutput(JACKMidiOutDevice* device) {
  output_.store(device, std::memory_order_seq_cst);
  WaitForProcess();
}

void JACKMidiClient::SetInput(JACKMidiInDevice* device) {
  input_.store(device, std::memory_order_seq_cst);
  WaitForProcess();
}

void JACKMidiClient::SignalInput() {
  // Ten periods of input before the helper runs cost one post, not ten.
  if (!inputPending_.exchange(true, std::memory_order_acq_rel)) {
    sem_post(&signal_);
  }
}

int JACKMidiClient::Process(jack_nframes_t frames, void* argument) {
  auto* self = static_cast<JACKMidiClient*>(argument);
  self->processing_.store(true, std::memory_order_seq_cst);
  if (JACKMidiOutDevice* output = self->output_.load(std::memory_order_seq_cst)) {
    output->Process(frames);
  }
  if (JACKMidiInDevice* input = self->input_.load(std::memory_order_seq_cst)) {
    input->Process(frames);
  }
  self->processing_.store(false, std::memory_order_seq_cst);
  return 0;
}

void JACKMidiClient::Shutdown(void* argument) {
  // Called like a signal handler: only a flag and a semaphore post.
  auto* self = static_cast<JACKMidiClient*>(argument);
  self->serverLost_.store(true, std::memory_order_release);
  // A callback cut short by the lost server would otherwise leave WaitForProcess spinning.
  self->processing_.store(false, std::memory_order_seq_cst);
  sem_post(&self->signal_);
}

void JACKMidiClient::RunHelper() {
  bool lostReported = false;
  while (!stopping_.load(std::memory_order_acquire)) {
    // A signal can interrupt sem_wait, so it is retried.
    while (sem_wait(&signal_) != 0) {
    }
    // serverLost_ stays set after the report, so later wakes would repeat it without lostReported.
    if (serverLost_.load(std::memory_order_acquire) && !lostReported) {
      lostReported = true;
      if (JACKMidiOutDevice* output = output_.load(std::memory_order_acquire)) {
        output->OnServerLost();
      }
      if (JACKMidiInDevice* input = input_.load(std::memory_order_acquire)) {
        input->OnServerLost();
      }
    }
    // Cleared before the call, so input arriving meanwhile posts again.
    if (inputPending_.exchange(false, std::memory_order_acq_rel)) {
      if (MidiService* service = MidiService::GetInstance()) {
        service->RequestAttention();
      }
    }
  }
}
