// A fixed-capacity first-in first-out queue between exactly one producing thread and one
// consuming thread, without locks or allocation, so that a real-time thread (the sound
// device's, a MIDI driver's) can hand values to another thread without ever waiting. Push on
// the producer's thread only, Pop and Peek on the consumer's only; Clear while neither runs.
#pragma once

#include <atomic>
#include <cstddef>

template <class T, size_t Capacity> class T_RealTimeQueue {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0,
                "the capacity is a power of two");

public:
  // False, and nothing queued, when the queue is full.
  bool Push(const T& value) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) >= Capacity) {
      return false;
    }
    items_[tail & (Capacity - 1)] = value;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // False when the queue is empty.
  bool Pop(T& value) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) {
      return false;
    }
    value = items_[head & (Capacity - 1)];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // The oldest value, left in the queue; none when empty.
  const T* Peek() const {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) {
      return nullptr;
    }
    return &items_[head & (Capacity - 1)];
  }

  bool IsEmpty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
  }

  // Free places; exact on the producer's thread (the consumer only makes more).
  size_t Room() const {
    return Capacity -
           (tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire));
  }

  void Clear() { head_.store(tail_.load(std::memory_order_relaxed), std::memory_order_relaxed); }

private:
  T items_[Capacity] = {};
  // Counts of values ever pushed and popped; only their difference matters, so they may wrap.
  std::atomic<size_t> head_{0};
  std::atomic<size_t> tail_{0};
};
