// The thread that drives offline rendering: one tick, then a 1 ms pause, until asked to
// end. Started and stopped by the file-only output on the main thread.
#pragma once

#include "System/Process/Process.h"

class DummyAudioOut;

class DummyOutThread : public SysThread {
public:
  explicit DummyOutThread(DummyAudioOut& out) : out_(out) {}
  bool Execute() override;

private:
  DummyAudioOut& out_;
};
