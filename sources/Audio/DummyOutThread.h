// The thread that drives offline rendering: one tick, then a 1 ms pause, until asked to
// end. Started and stopped by the file-only output on the main thread.
#pragma once

#include "System/Process/Process.h"

class DummyAudioOut;
class TimeService;

class DummyOutThread : public SysThread {
public:
  // The time service is obtained by the starting thread: singletons are created on the main
  // thread, never raced for.
  DummyOutThread(DummyAudioOut& out, TimeService& time) : out_(out), time_(time) {}
  bool Execute() override;

private:
  DummyAudioOut& out_;
  TimeService& time_;
};
