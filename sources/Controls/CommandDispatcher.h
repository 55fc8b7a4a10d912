// The fixed table that binds the thirteen control nodes to their commands and executers:
// the nine console keys to the event dispatcher, the two volume keys to the mixing service,
// tempo tap and queueing to the application command dispatcher. Built on the main thread at
// start-up, before the mapping file and the console keys are bound.
#pragma once

#include "Controls/CommandExecuter.h"
#include "Controls/CommandTrigger.h"
#include "Foundation/T_SimpleList.h"
#include "Foundation/T_Singleton.h"

#include <string>

class ControlRoom;

class CommandDispatcher : public T_Singleton<CommandDispatcher>,
                          public T_SimpleList<CommandTrigger>,
                          public CommandExecuter {
public:
  CommandDispatcher() : T_SimpleList<CommandTrigger>(true) {}

  // Builds the table on the program's control room: the volume commands go to volume (the
  // application hands in the mixing service's), tempo tap and queueing to application, the
  // console keys to the event dispatcher.
  void Init(CommandExecuter& volume, CommandExecuter& application);
  void Init(ControlRoom& room, CommandExecuter& volume, CommandExecuter& application);
  void MapCommand(ControlRoom& room, uint32_t id, const std::string& nodePath,
                  CommandExecuter& executer);

  // Writes a debug line only.
  void Execute(uint32_t id, float value) override;
};
