// The program's client of a JACK server, named "velmora", shared by the JACK MIDI output
// and input: it opens when the first of them opens and closes with the last. Its process
// callback runs on JACK's real-time thread and serves whichever device is attached; a helper
// thread of its own carries what that thread may not do itself (waking the main thread,
// reporting a server that went away) to the devices. The server is the one JACK's own rules
// name (JACK_DEFAULT_SERVER, else the default); none is started. Main thread, apart from the
// callbacks.
#pragma once

#include <jack/jack.h>
#include <semaphore.h>

#include <atomic>
#include <thread>

class JACKMidiInDevice;
class JACKMidiOutDevice;

class JACKMidiClient {
public:
  static constexpr const char* kClientName = "velmora";

  JACKMidiClient();
  ~JACKMidiClient();
  JACKMidiClient(const JACKMidiClient&) = delete;
  JACKMidiClient& operator=(const JACKMidiClient&) = delete;

  // Opens and activates the client for its first user; false when no server runs.
  bool Acquire();
  // The last user closes the client.
  void Release();

  jack_client_t* Get() const { return client_; }
  // Frames per second of the server; 0 while closed.
  int GetSampleRate() const { return sampleRate_; }
  // A MIDI port of the client, "velmora:" + name.
  jack_port_t* RegisterPort(const char* name, bool output);
  void UnregisterPort(jack_port_t* port);

  // The devices the process callback serves; none detaches. Once a call returns, the
  // callback no longer uses the previous device.
  void SetOutput(JACKMidiOutDevice* device);
  void SetInput(JACKMidiInDevice* device);

  // The input callback's request to wake the main thread; real-time safe.
  void SignalInput();

private:
  static int Process(jack_nframes_t frames, void* argument);
  static void Shutdown(void* argument);
  // Waits until no process callback runs.
  void WaitForProcess();
  void RunHelper();

  jack_client_t* client_ = nullptr;
  int users_ = 0;
  int sampleRate_ = 0;
  std::atomic<JACKMidiOutDevice*> output_{nullptr};
  std::atomic<JACKMidiInDevice*> input_{nullptr};
  std::atomic<bool> processing_{false};
  std::atomic<bool> serverLost_{false};
  std::atomic<bool> inputPending_{false};
  std::atomic<bool> stopping_{false};
  sem_t signal_;
  std::thread helper_;
};
