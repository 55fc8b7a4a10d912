/*
 * Resolves slash-separated paths in a tree of nodes and relays a bound source's value to a leaf's
 * own observers. A source's change enters through Update, is copied into the leaf by
 * OnSourceChanged and is then notified onwards. Attach and SyncWithSource copy the value as well,
 * but stop short of notifying.
 */
#include "Controls/ControlNode.h"

#include "System/Console/Trace.h"

ControlNode::ControlNode(const char* name, ControlNode* parent)
    : ControlNode(name, parent, INNER) {}

ControlNode::ControlNode(const char* name, ControlNode* parent, Kind kind)
    : T_SimpleList<ControlNode>(true), name_(name != nullptr ? name : ""), parent_(parent),
      kind_(kind) {
  if (parent_ != nullptr) {
    parent_->Insert(this);
  }
}

ControlNode* ControlNode::FindNode(const std::string& path, bool create) {
  if (path.empty()) {
    return nullptr;
  }
  std::string rest = path;
  // The root drops the first character without checking it, so paths given to it must begin with a
  // slash; paths given to other nodes must not.
  if (parent_ == nullptr) {
    rest = rest.substr(1);
  }
  std::string component = rest;
  std::string remainder;
  bool hasRemainder = false;
  size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    component = rest.substr(0, slash);
    remainder = rest.substr(slash + 1);
    hasRemainder = true;
  }
  for (Node* node = Head(); node != nullptr; node = node->next) {
    ControlNode* child = node->item;
    // The first child with a matching name decides the result; later ones of the same name are not
    // tried.
    if (child->name_ == component) {
      if (!hasRemainder) {
        return child;
      }
      return child->FindNode(remainder, create);
    }
  }
  if (!create) {
    return nullptr;
  }
  // With only x present, "/x/y/z" reaches x as "y/z"; y is made here and z in the loop. Even the
  // last node made is an inner one.
  ControlNode* made = new ControlNode(component.c_str(), this);
  while (hasRemainder) {
    slash = remainder.find('/');
    if (slash == std::string::npos) {
      component = remainder;
      hasRemainder = false;
    } else {
      component = remainder.substr(0, slash);
      remainder = remainder.substr(slash + 1);
    }
    made = new ControlNode(component.c_str(), made);
  }
  return made;
}

std::string ControlNode::GetPath() const {
  if (parent_ == nullptr) {
    return name_;
  }
  return parent_->GetPath() + "/" + name_;
}

void ControlNode::Dump(int depth) {
  std::string indent(static_cast<size_t>(depth > 0 ? depth * 2 : 0), ' ');
  Trace::Debug("%s %s", indent.c_str(), name_.c_str());
  for (Node* node = Head(); node != nullptr; node = node->next) {
    node->item->Dump(depth + 1);
  }
}

AssignableControlNode::AssignableControlNode(const char* name, ControlNode* parent)
    : ControlNode(name, parent, ASSIGNABLE), Channel(name) {}

AssignableControlNode::~AssignableControlNode() {
  // ownedSource_ is destroyed after this body, so an adopted adapter is still alive for this call.
  if (source_ != nullptr) {
    source_->RemoveObserver(*this);
  }
}

bool AssignableControlNode::Attach(Channel* source) {
  if (source_ != nullptr) {
    source_->RemoveObserver(*this);
  }
  source_ = source;
  if (source_ != nullptr) {
    SetValue(source_->GetValue(), true);
    source_->AddObserver(*this);
  }
  return source_ != nullptr;
}

void AssignableControlNode::AdoptAdapter(Channel* adapter) {
  // Attach has to come first: it unsubscribes from the previous adapter, which reset then deletes.
  Attach(adapter);
  ownedSource_.reset(adapter);
}

void AssignableControlNode::SyncWithSource() {
  if (source_ != nullptr) {
    SetValue(source_->GetValue(), true);
  }
}

void AssignableControlNode::OnSourceChanged(Channel& source) {
  // An equal value sets no new change mark.
  SetValue(source.GetValue(), true);
  NotifyObservers(nullptr);
}

void AssignableControlNode::Update(Observable& subject, void* data) {
  (void)data;
  OnSourceChanged(static_cast<Channel&>(subject));
}
