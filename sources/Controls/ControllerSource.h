// One physical input device seen as a set of named channels. Constructing a source registers
// it with the controller service; destroying it removes it. Main thread.
#pragma once

#include "Controls/Channel.h"

#include <string>

class ControllerSource {
public:
  // class is "key", "but", "joy", "hat" or "midi"; name is the instance name.
  ControllerSource(const char* sourceClass, const char* name);
  virtual ~ControllerSource();
  ControllerSource(const ControllerSource&) = delete;
  ControllerSource& operator=(const ControllerSource&) = delete;

  // The channel of that name, or none.
  virtual Channel* GetChannel(const char* name) = 0;
  virtual bool IsRunning() { return true; }

  const std::string& GetClass() const { return class_; }
  const std::string& GetName() const { return name_; }

private:
  std::string class_;
  std::string name_;
};
