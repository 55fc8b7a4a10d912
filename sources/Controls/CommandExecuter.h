// Whatever executes a control command: the event dispatcher for console keys, the mixing
// service for the volume keys, the application command dispatcher for tempo tap and queueing.
#pragma once

#include <cstdint>

class CommandExecuter {
public:
  virtual ~CommandExecuter() = default;
  // value > 0.5 is a press; 0.5 or less a release. Runs on the thread that changed the node.
  virtual void Execute(uint32_t id, float value) = 0;
};
