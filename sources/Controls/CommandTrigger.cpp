/*
 * Turns a node's notifications into executer calls, taking the value from the node itself.
 */
#include "Controls/CommandTrigger.h"

#include "Controls/ControlNode.h"

// An attached node must still exist here, because Detach calls into it.
CommandTrigger::~CommandTrigger() { Detach(); }

void CommandTrigger::Attach(AssignableControlNode& node) {
  Detach();
  node_ = &node;
  node_->AddObserver(*this);
}

void CommandTrigger::Detach() {
  if (node_ != nullptr) {
    node_->RemoveObserver(*this);
    node_ = nullptr;
  }
}

void CommandTrigger::Update(Observable& subject, void* data) {
  (void)subject;
  (void)data;
  if (node_ != nullptr) {
    executer_.Execute(id_, node_->GetValue());
  }
}
