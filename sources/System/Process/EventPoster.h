// Hands work to the main thread: a thread that must not touch the user interface (the timer
// thread of key repeat, the render thread of the player's notices) posts an event for a
// target, and the main thread's event loop calls the target with it. The platform installs
// the poster of its event loop; without one (tools and tests that run no loop) nothing can
// be posted and callers act on their own thread.
#pragma once

#include "Foundation/T_Factory.h"

#include <cstdint>

class I_PostedEventTarget {
public:
  virtual ~I_PostedEventTarget() = default;
  // Main thread, from the event loop: an event posted for this target, with the code it was
  // posted with. The target must outlive every event posted for it.
  virtual void OnPostedEvent(int32_t code) = 0;
};

class EventPoster : public T_Factory<EventPoster> {
public:
  virtual ~EventPoster() = default;
  // Any thread. Queues the event and wakes the loop; never waits for the main thread and
  // allocates nothing once the loop's queue has grown to its working size. False when the
  // event could not be queued.
  virtual bool Post(I_PostedEventTarget& target, int32_t code) = 0;

  enum Outcome { POSTED, NO_LOOP, NOT_QUEUED };
  // Posts through the installed poster. NO_LOOP when there is none: no event loop runs, and
  // the caller acts on its own thread. NOT_QUEUED when the loop's queue took nothing: the
  // caller must not act on its own thread then (it is not the main thread) and tries again
  // with its next event.
  static Outcome PostToMainThread(I_PostedEventTarget& target, int32_t code) {
    EventPoster* poster = GetInstance();
    if (poster == nullptr) {
      return NO_LOOP;
    }
    return poster->Post(target, code) ? POSTED : NOT_QUEUED;
  }
};
