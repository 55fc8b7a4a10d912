/*
 * Builds the table that links control nodes to commands. Each row becomes a CommandTrigger that
 * observes its node and calls the executer it was given, so a key press goes from node to trigger
 * to executer without passing through this class's own Execute.
 */
#include "Controls/CommandDispatcher.h"

#include "Controls/ControlRoom.h"
#include "Controls/EventDispatcher.h"
#include "Foundation/FourCC.h"
#include "System/Console/Trace.h"

void CommandDispatcher::Init(CommandExecuter& volume, CommandExecuter& application) {
  Init(*ControlRoom::GetInstance(), volume, application);
}

void CommandDispatcher::Init(ControlRoom& room, CommandExecuter& volume,
                             CommandExecuter& application) {
  CommandExecuter& events = *EventDispatcher::GetInstance();
  // The identifiers must match the ones the executers switch on, as TTAP and TSQR do in
  // ApplicationCommandDispatcher. Running Init twice would give each node found a second trigger,
  // and one press would then execute twice.
  MapCommand(room, FourCC("VLUP"), "/mixer/volume/increase", volume);
  MapCommand(room, FourCC("VLDN"), "/mixer/volume/decrease", volume);
  MapCommand(room, FourCC("EVA_"), "/event/a", events);
  MapCommand(room, FourCC("EVB_"), "/event/b", events);
  MapCommand(room, FourCC("EVUP"), "/event/up", events);
  MapCommand(room, FourCC("EVDN"), "/event/down", events);
  MapCommand(room, FourCC("EVLF"), "/event/left", events);
  MapCommand(room, FourCC("EVRT"), "/event/right", events);
  MapCommand(room, FourCC("EVLS"), "/event/lshoulder", events);
  MapCommand(room, FourCC("EVRS"), "/event/rshoulder", events);
  MapCommand(room, FourCC("EVST"), "/event/start", events);
  MapCommand(room, FourCC("TTAP"), "/tempo/tap", application);
  MapCommand(room, FourCC("TSQR"), "/sequencer/current/all/queue", application);
}

void CommandDispatcher::MapCommand(ControlRoom& room, uint32_t id, const std::string& nodePath,
                                   CommandExecuter& executer) {
  AssignableControlNode* node = room.GetNode(nodePath);
  // A missing node costs only its own command; Init carries on with the remaining rows.
  if (node == nullptr) {
    Trace::Error("Failed to find node %s", nodePath.c_str());
    return;
  }
  // The trigger keeps a reference to the executer, which must therefore outlive it.
  CommandTrigger* trigger = new CommandTrigger(id, executer);
  Insert(trigger);
  trigger->Attach(*node);
}

void CommandDispatcher::Execute(uint32_t id, float value) {
  Trace::Debug("Got called for %d(%f)", static_cast<int>(id), static_cast<double>(value));
}
