// First-in first-out queue on the program's list (named a stack for historical reasons):
// Pop answers the oldest element. The MIDI input devices queue incoming messages in one.
#pragma once

#include "Foundation/T_SimpleList.h"

template <class T> class T_Stack : public T_SimpleList<T> {
public:
  explicit T_Stack(bool owner = false) : T_SimpleList<T>(owner) {}

  void Insert(T* item) override {
    T_SimpleList<T>::Insert(item);
    elements_++;
  }
  void Insert(T& item) override { Insert(&item); }

  // Takes the oldest element; the caller owns it. Callers check the stack is not empty.
  T* Pop() {
    if (this->Head() == nullptr) {
      return nullptr;
    }
    elements_--;
    return this->TakeHead();
  }

  void Empty() override { Empty(false); }
  void Empty(bool fromTail) override {
    T_SimpleList<T>::Empty(fromTail);
    elements_ = 0;
  }

  int32_t ElementCount() const { return elements_; }

private:
  int32_t elements_ = 0;
};
