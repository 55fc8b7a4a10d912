// A named, observable float value: a key, a button, an axis direction or a control node.
// Buttons and keys hold 0.0 (released) or 1.0 (pressed); above 0.5 counts as pressed.
// Written and notified on the thread that feeds its source (the main thread for input).
#pragma once

#include "Foundation/Observable.h"

#include <string>

class Channel : public Observable {
public:
  Channel() : name_("unnamed") {}
  explicit Channel(const char* name) : name_(name != nullptr ? name : "unnamed") {}
  ~Channel() override = default;

  virtual const char* GetName() const { return name_.c_str(); }
  virtual void SetName(const char* name) { name_ = name != nullptr ? name : ""; }
  virtual float GetValue() const { return value_; }
  // An equal value changes nothing; a different one is stored and, with notify, marks the
  // channel changed so that the next NotifyObservers reaches the observers.
  virtual void SetValue(float value, bool notify);

private:
  std::string name_;
  float value_ = 0.0f;
};
