// Holder of the one platform implementation of an abstract interface, installed at start-up.
// The holder does not own the object.
#pragma once

template <class T> class T_Factory {
public:
  static void Install(T* instance) { instance_ = instance; }
  static T* GetInstance() { return instance_; }

private:
  static inline T* instance_ = nullptr;
};
