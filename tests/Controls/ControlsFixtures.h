// Test doubles for the control layer: an event manager with a small key table, a system
// whose clock the test sets, a timer the test advances, a window that records its events and
// a logger that keeps its lines.
#pragma once

#include "Controls/EventManager.h"
#include "Controls/WindowEvent.h"
#include "System/Console/Trace.h"
#include "System/System.h"
#include "System/Timer/Timer.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class FakeEventManager : public EventManager {
public:
  void MainLoop() override {}
  void PostQuitMessage() override {}
  int GetKeyCode(const char* name) override {
    static const char* const kNames[] = {"unknown key", "space", "left ctrl", "left alt",
                                         "right", "up"};
    for (int i = 0; i < 6; i++) {
      if (std::strcmp(name, kNames[i]) == 0) {
        return i == 0 ? 0 : 10 + i;
      }
    }
    return -1;
  }
};

class FakeSystem : public System {
public:
  int32_t GetClock() override { return now; }
  int32_t GetBatteryLevel() override { return -1; }
  void* Malloc(size_t size) override { return std::malloc(size); }
  void Free(void* pointer) override { std::free(pointer); }
  void Memset(void* pointer, int value, size_t size) override {
    std::memset(pointer, value, size);
  }
  void* Memcpy(void* destination, const void* source, size_t size) override {
    return std::memcpy(destination, source, size);
  }
  void PostQuitMessage() override {}
  int32_t now = 0;
};

// Fires like the SDL timer: first after the period from Start, then after the period read
// again after each notification; a period of 0 or less ends it.
class ManualTimer : public I_Timer {
public:
  explicit ManualTimer(FakeSystem& clock) : clock_(clock) {}
  void SetPeriod(float milliseconds) override { period_ = static_cast<int>(milliseconds); }
  bool Start() override {
    if (period_ <= 0) {
      return running_;
    }
    running_ = true;
    due_ = clock_.now + period_;
    return true;
  }
  void Stop() override { running_ = false; }
  float GetPeriod() override { return static_cast<float>(period_); }

  // Moves the clock to the time, firing every notification due on the way.
  void AdvanceTo(int32_t time) {
    while (running_ && due_ <= time) {
      clock_.now = due_;
      SetChanged();
      NotifyObservers(nullptr);
      if (!running_) {
        break;
      }
      if (period_ <= 0) {
        running_ = false;
        break;
      }
      due_ += period_;
    }
    clock_.now = time;
  }
  bool IsRunning() const { return running_; }

private:
  FakeSystem& clock_;
  int period_ = -1;
  int32_t due_ = 0;
  bool running_ = false;
};

class ManualTimerService : public TimerService {
public:
  explicit ManualTimerService(FakeSystem& clock) : clock_(clock) {}
  I_Timer* CreateTimer() override {
    last = new ManualTimer(clock_);
    return last;
  }
  void TriggerCallback(int, void (*)(void*), void*) override {}
  ManualTimer* last = nullptr;

private:
  FakeSystem& clock_;
};

class RecordingWindow : public I_WindowEventTarget {
public:
  void DispatchEvent(WindowEvent& event) override { events.push_back(event); }
  std::vector<WindowEvent> events;
};

class KeptLines : public Trace::Logger {
public:
  KeptLines() { previous_ = Trace::GetInstance()->SetLogger(this); }
  ~KeptLines() override { Trace::GetInstance()->SetLogger(previous_); }
  void AddLine(const char* line) override { lines.push_back(line); }
  bool Has(const std::string& line) const {
    for (const std::string& kept : lines) {
      if (kept == line) {
        return true;
      }
    }
    return false;
  }
  std::vector<std::string> lines;

private:
  Trace::Logger* previous_;
};
