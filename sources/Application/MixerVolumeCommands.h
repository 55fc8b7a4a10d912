// The executer of the volume keys' commands (VLUP, VLDN) that the application hands to the
// command dispatcher: the mixing service lies below the controls, so the controls reach it
// only through this executer. Main thread.
#pragma once

#include "Audio/MixerService.h"
#include "Controls/CommandExecuter.h"

class MixerVolumeCommands : public CommandExecuter {
public:
  void Execute(uint32_t id, float value) override {
    MixerService::GetInstance()->Execute(id, value);
  }
};
