// Singletons created on first use and kept until the process ends.
#pragma once

class I_Singleton {
public:
  virtual ~I_Singleton() = default;
};

template <class T> class T_Singleton : public I_Singleton {
public:
  static T* GetInstance() {
    if (instance_ == nullptr) {
      instance_ = new T();
    }
    return instance_;
  }

  // For tests and tools that need to know whether the instance was ever built.
  static bool Exists() { return instance_ != nullptr; }

protected:
  T_Singleton() = default;

private:
  static inline T* instance_ = nullptr;
};
