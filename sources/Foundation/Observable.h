// Subject and observer. A subject marks itself changed and notifies its observers in the
// order they were added; the data pointer's record is defined by each subject.
#pragma once

#include <vector>

class Observable;

class I_Observer {
public:
  virtual ~I_Observer() = default;
  virtual void Update(Observable& subject, void* data) = 0;
};

class Observable {
public:
  Observable() = default;
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;
  virtual ~Observable() = default;

  void AddObserver(I_Observer& observer);
  void RemoveObserver(I_Observer& observer);
  void RemoveAllObservers();
  void SetChanged() { changed_ = true; }
  bool HasChanged() const { return changed_; }
  void NotifyObservers(void* data = nullptr);
  // Notifies every observer now, without reading or clearing the changed mark. For subjects
  // notified from two threads at once (the audio output: ticks from the render thread,
  // block notices from the device's thread), where one thread clearing the shared mark
  // would swallow the other's notification. The observer list must not change meanwhile.
  void NotifyAll(void* data);
  int CountObservers() const { return static_cast<int>(observers_.size()); }

private:
  std::vector<I_Observer*> observers_;
  bool changed_ = false;
};
