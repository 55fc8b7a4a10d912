// What the player tells its observers: the view message of type 1 (its type and data fields
// first, so the window reads it as a view message), then the player event and a tick count,
// sent as 0. Sent on the thread that caused the event: the render thread for ticks and for a
// "STOP" command, the main thread for starts and stops. The application window takes them
// from a PlayerNoticeRelay (Views), which hands the same record on on the main thread.
#pragma once

#include <cstdint>

// Player events.
enum PlayerEventType { PET_START = 0, PET_UPDATE = 1, PET_STOP = 2 };

struct PlayerNotice {
  static constexpr uint32_t kViewMessageType = 1; // the window's player-update message

  uint32_t type = kViewMessageType;
  void* data = nullptr;
  int32_t event = PET_UPDATE;
  int32_t tickCount = 0;
};
