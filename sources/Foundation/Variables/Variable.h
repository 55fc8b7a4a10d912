// A named, typed value with a four-character identifier and a default. Configuration keys,
// instrument parameters and project settings are variables; they convert to and from text,
// which is how they are saved and restored.
// Written on the main thread, read on the audio thread: the 32-bit value is one aligned word.
#pragma once

#include <cstdint>
#include <string>

class Variable;

// Told of every change of a variable's value, with or without notification, and also while
// watched variables are silenced (as when a save file is restored): for an owner that keeps a
// typed copy of its variables' values, such as an instrument's parameter cache. Runs on the
// thread that changes the variable.
class I_VariableListener {
public:
  virtual ~I_VariableListener() = default;
  virtual void OnVariableChanged(const Variable& variable) = 0;
};

class Variable {
public:
  enum Type : int32_t { INT = 0, FLOAT = 1, BOOL = 2, CHAR_LIST = 3, STRING = 4 };

  Variable(const char* name, uint32_t id, int value);
  Variable(const char* name, uint32_t id, float value);
  Variable(const char* name, uint32_t id, bool value);
  Variable(const char* name, uint32_t id, const char* value);
  Variable(const char* name, uint32_t id, const char* const* list, int size, int index);
  virtual ~Variable() = default;

  const char* GetName() const { return name_.c_str(); }
  uint32_t GetID() const { return id_; }
  Type GetType() const { return type_; }
  const char* const* GetListPointer() const { return list_; }
  int GetListSize() const { return listSize_; }

  int GetInt() const;
  float GetFloat() const;
  bool GetBool() const;
  // Integer, float and bool values are formatted into a buffer of the variable that the
  // next GetString overwrites.
  const char* GetString();

  void SetInt(int value, bool notify = true);
  void SetFloat(float value, bool notify = true);
  void SetBool(bool value, bool notify = true);
  void SetString(const char* text, bool notify = true);

  void Reset();
  void CopyFrom(Variable& other);

  // The default given at construction, for views and purges.
  int GetDefaultInt() const { return defaultValue_.i; }

  // The one listener told of every value change (none by default). Not owned.
  void SetListener(I_VariableListener* listener) { listener_ = listener; }

protected:
  virtual void OnChange() {}
  // Replaces the choices of a choice variable whose list lives elsewhere and changes size
  // (the sample choice follows the sample pool). The index is kept; no notification.
  void SetList(const char* const* list, int size) {
    list_ = list;
    listSize_ = size;
  }

private:
  union Value {
    int32_t i;
    float f;
    bool b;
    int32_t index;
  };

  void Changed(bool notify) {
    Told();
    if (notify) {
      OnChange();
    }
  }
  void Told() {
    if (listener_ != nullptr) {
      listener_->OnVariableChanged(*this);
    }
  }

  std::string name_;
  uint32_t id_;
  Type type_;
  Value value_;
  Value defaultValue_;
  const char* const* list_ = nullptr;
  int32_t listSize_ = 0;
  I_VariableListener* listener_ = nullptr;
  std::string stringValue_;
  std::string stringDefault_;
  // Large enough for "%f" of any float.
  char buffer_[64];
};
