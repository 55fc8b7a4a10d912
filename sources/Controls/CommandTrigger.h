// Listens to one control node and hands each of its value changes to an executer with the
// trigger's command identifier. Runs on the thread that changed the node.
#pragma once

#include "Controls/CommandExecuter.h"
#include "Foundation/Observable.h"

#include <cstdint>

class AssignableControlNode;

class CommandTrigger : public I_Observer {
public:
  CommandTrigger(uint32_t id, CommandExecuter& executer) : id_(id), executer_(executer) {}
  ~CommandTrigger() override;
  CommandTrigger(const CommandTrigger&) = delete;
  CommandTrigger& operator=(const CommandTrigger&) = delete;

  // Stops observing the previous node, then observes this one.
  void Attach(AssignableControlNode& node);
  void Detach();
  void Update(Observable& subject, void* data) override;

  uint32_t GetID() const { return id_; }
  AssignableControlNode* GetNode() const { return node_; }

private:
  AssignableControlNode* node_ = nullptr;
  uint32_t id_;
  CommandExecuter& executer_;
};
