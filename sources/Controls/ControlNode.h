// The tree of named control nodes ("/event/a", "/mixer/volume/increase"). Inner nodes only
// group; assignable nodes carry a value that follows their bound source and that command
// triggers observe. Built on the main thread at start-up, never shrinks.
#pragma once

#include "Controls/Channel.h"
#include "Foundation/Observable.h"
#include "Foundation/T_SimpleList.h"

#include <memory>
#include <string>

class ControlNode : public T_SimpleList<ControlNode> {
public:
  enum Kind { INNER = 0, ASSIGNABLE = 1 };

  // Appends the new node to the parent's children; the parent owns it.
  ControlNode(const char* name, ControlNode* parent);
  ~ControlNode() override = default;

  // The node at the slash-separated path below this one; with create, missing inner nodes
  // are made on the way. An empty path gives none.
  virtual ControlNode* FindNode(const std::string& path, bool create);
  virtual std::string GetPath() const;
  // One debug line per node, indented by depth, then the children.
  virtual void Dump(int depth);
  // Only assignable nodes react.
  virtual void OnSourceChanged(Channel& source) { (void)source; }

  const std::string& GetNodeName() const { return name_; }
  ControlNode* GetParent() const { return parent_; }
  Kind GetKind() const { return kind_; }

protected:
  ControlNode(const char* name, ControlNode* parent, Kind kind);

private:
  std::string name_;
  ControlNode* parent_;
  Kind kind_;
};

// A leaf that holds a value. It observes its source (a MultiChannelAdapter) and is itself the
// channel that command triggers observe.
class AssignableControlNode : public ControlNode, public Channel, public I_Observer {
public:
  AssignableControlNode(const char* name, ControlNode* parent);
  ~AssignableControlNode() override;

  // Stops observing the previous source and observes the new one, taking its value at once
  // without notifying. Answers whether a source is set.
  bool Attach(Channel* source);
  Channel* GetSource() const { return source_; }
  // Attaches an adapter that the node owns from then on (the control room makes one per
  // bound node).
  void AdoptAdapter(Channel* adapter);
  // Takes the source's current value, marking the node changed without notifying anyone:
  // the command triggers hear of it at the source's next change.
  void SyncWithSource();

  void OnSourceChanged(Channel& source) override;
  void Update(Observable& subject, void* data) override;

private:
  Channel* source_ = nullptr;
  std::unique_ptr<Channel> ownedSource_;
};
