// Hands the player's notices to the application window on the main thread. The player
// notifies on the thread that caused the event, the render thread for every tick; the relay,
// an observer of the player, only records the notice in atomics there and posts one event to
// the main loop (EventPoster). On the main thread it then notifies its own observers (the
// window) with the same PlayerNotice record, so views draw their play markers on the main
// thread and the render thread never waits on the window's grid.
//
// Notices that arrive faster than the main thread takes them are merged: one delivery carries
// at most one start, one tick and one stop, in the order that ends in the player's latest
// state (stop, start, tick after a start; start, tick, stop after a stop). Views redraw from
// the player's records, so a merged tick loses nothing they show. Without an event poster
// (tests, tools) the relay delivers at once, on the notifying thread; with one, nothing is
// ever delivered on the notifying thread: a notice whose event the loop's queue did not take
// stays pending and goes with the next notice's event.
//
// Main thread: construction, destruction and observers; Update on any thread.
#pragma once

#include "Foundation/Observable.h"
#include "System/Process/EventPoster.h"

#include <atomic>
#include <cstdint>

class PlayerNoticeRelay : public Observable, public I_Observer, public I_PostedEventTarget {
public:
  // Observes the subject (the player) from here on; the observer list changes under the
  // mixing lock, so a tick on the render thread never sees it half changed.
  explicit PlayerNoticeRelay(Observable& player);
  ~PlayerNoticeRelay() override;
  PlayerNoticeRelay(const PlayerNoticeRelay&) = delete;
  PlayerNoticeRelay& operator=(const PlayerNoticeRelay&) = delete;

  // The player's notice (any thread).
  void Update(Observable& subject, void* data) override;
  // The posted event (main thread): Deliver.
  void OnPostedEvent(int32_t code) override;
  // Notifies the observers with what is pending, in order; nothing when nothing is.
  void Deliver();

private:
  Observable& player_;
  std::atomic<int> starts_{0};
  std::atomic<int> stops_{0};
  std::atomic<bool> tick_{false};
  // The kind (PET_START or PET_STOP) of the latest start or stop.
  std::atomic<int> lastChange_{0};
  // An event is posted and not yet delivered.
  std::atomic<bool> posted_{false};
};
