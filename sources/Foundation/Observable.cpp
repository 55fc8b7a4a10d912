#include "Foundation/Observable.h"

#include <algorithm>

void Observable::AddObserver(I_Observer& observer) { observers_.push_back(&observer); }

void Observable::RemoveObserver(I_Observer& observer) {
  auto it = std::find(observers_.begin(), observers_.end(), &observer);
  if (it != observers_.end()) {
    observers_.erase(it);
  }
}

void Observable::RemoveAllObservers() { observers_.clear(); }

void Observable::NotifyObservers(void* data) {
  if (!changed_) {
    return;
  }
  // Walked by position, reading the length at every step, so an observer added during
  // the notification is reached in the same pass.
  for (size_t i = 0; i < observers_.size(); i++) {
    observers_[i]->Update(*this, data);
  }
  changed_ = false;
}

void Observable::NotifyAll(void* data) {
  for (size_t i = 0; i < observers_.size(); i++) {
    observers_[i]->Update(*this, data);
  }
}
