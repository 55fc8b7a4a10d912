// The program's own doubly linked list of object pointers, with its iterator.
// A list either owns its items (deletes them when they leave it) or not; the flag is fixed
// at construction. Used from one thread at a time; the owner of a shared list names its lock.
#pragma once

#include <cstdint>

template <class T> class I_Iterator {
public:
  virtual ~I_Iterator() = default;
  virtual void Begin() = 0;
  virtual void Next() = 0;
  virtual bool IsDone() = 0;
  virtual T& CurrentItem() = 0;
};

template <class T> class I_List {
public:
  virtual ~I_List() = default;
  virtual void Insert(T* item) = 0;
  virtual void Insert(T& item) = 0;
  virtual void Remove(T& item) = 0;
  virtual I_Iterator<T>* GetIterator() = 0;
  virtual bool Contains(T& item) = 0;
  virtual void Empty() = 0;
  virtual void Empty(bool fromTail) = 0;
};

template <class T> class T_SimpleListIterator;

template <class T> class T_SimpleList : public I_List<T> {
public:
  struct Node {
    T* item;
    Node* previous;
    Node* next;
  };

  explicit T_SimpleList(bool owner = false) : owner_(owner) {}
  T_SimpleList(const T_SimpleList&) = delete;
  T_SimpleList& operator=(const T_SimpleList&) = delete;
  ~T_SimpleList() override { Clear(false); }

  void Insert(T* item) override {
    Node* node = new Node{item, tail_, nullptr};
    if (tail_ == nullptr) {
      head_ = node;
    } else {
      tail_->next = node;
    }
    tail_ = node;
    count_++;
  }

  // Goes through slot 2, so an override of the pointer form also serves this one.
  void Insert(T& item) override { Insert(&item); }

  void Remove(T& item) override {
    for (Node* node = head_; node != nullptr; node = node->next) {
      if (node->item == &item) {
        Unlink(node);
        return;
      }
    }
  }

  I_Iterator<T>* GetIterator() override { return new T_SimpleListIterator<T>(*this, false); }

  bool Contains(T& item) override {
    for (Node* node = head_; node != nullptr; node = node->next) {
      if (node->item == &item) {
        return true;
      }
    }
    return false;
  }

  void Empty() override { Empty(false); }
  void Empty(bool fromTail) override { Clear(fromTail); }

  int32_t Size() const { return count_; }
  bool IsOwner() const { return owner_; }

  // Direct node access for the iterator and for callers that walk the list without
  // allocating an iterator (the audio path).
  Node* Head() const { return head_; }
  Node* Tail() const { return tail_; }

protected:
  // Unlinks and deletes the node, deleting the item when the list owns it.
  void Unlink(Node* node) {
    if (node->previous != nullptr) {
      node->previous->next = node->next;
    } else {
      head_ = node->next;
    }
    if (node->next != nullptr) {
      node->next->previous = node->previous;
    } else {
      tail_ = node->previous;
    }
    if (owner_ && node->item != nullptr) {
      delete node->item;
    }
    count_--;
    delete node;
  }

  // Takes the head node out without deleting its item; the caller owns the item.
  T* TakeHead() {
    Node* node = head_;
    if (node == nullptr) {
      return nullptr;
    }
    T* item = node->item;
    node->item = nullptr;
    Unlink(node);
    return item;
  }

private:
  void Clear(bool fromTail) {
    while (head_ != nullptr) {
      Unlink(fromTail ? tail_ : head_);
    }
    head_ = tail_ = nullptr;
    count_ = 0;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  bool owner_;
  int32_t count_ = 0;
};

template <class T> class T_SimpleListIterator : public I_Iterator<T> {
public:
  T_SimpleListIterator(T_SimpleList<T>& list, bool reverse)
      : list_(list), current_(reverse ? list.Tail() : list.Head()), reverse_(reverse) {}

  void Begin() override { current_ = reverse_ ? list_.Tail() : list_.Head(); }
  void Next() override {
    if (current_ != nullptr) {
      current_ = reverse_ ? current_->previous : current_->next;
    }
  }
  bool IsDone() override { return current_ == nullptr; }
  T& CurrentItem() override { return *current_->item; }

private:
  T_SimpleList<T>& list_;
  typename T_SimpleList<T>::Node* current_;
  bool reverse_;
};
