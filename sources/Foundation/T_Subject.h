// A subject whose notifications carry a typed value, for hops that run on every audio tick:
// the observer receives the value itself, so nothing is cast out of an untyped pointer and a
// wrong kind of value cannot be sent. Observers are told in the order they were added. There
// is no changed mark: a notification always reaches every observer, so subjects notified from
// two threads (an audio output: ticks on the render thread, block notices on the device's
// thread) never swallow each other's notice. The observer list must not change while a
// notification runs on another thread.
#pragma once

#include <algorithm>
#include <vector>

template <class Event> class T_Observer {
public:
  virtual ~T_Observer() = default;
  virtual void OnNotify(const Event& event) = 0;
};

template <class Event> class T_Subject {
public:
  T_Subject() = default;
  T_Subject(const T_Subject&) = delete;
  T_Subject& operator=(const T_Subject&) = delete;
  virtual ~T_Subject() = default;

  void AddObserver(T_Observer<Event>& observer) { observers_.push_back(&observer); }
  void RemoveObserver(T_Observer<Event>& observer) {
    auto it = std::find(observers_.begin(), observers_.end(), &observer);
    if (it != observers_.end()) {
      observers_.erase(it);
    }
  }
  int CountObservers() const { return static_cast<int>(observers_.size()); }

  // Walked by position, reading the length at every step, so an observer added during the
  // notification is reached in the same pass.
  void Notify(const Event& event) {
    for (size_t i = 0; i < observers_.size(); i++) {
      observers_[i]->OnNotify(event);
    }
  }

private:
  std::vector<T_Observer<Event>*> observers_;
};
