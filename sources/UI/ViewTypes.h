// The values views and the application window exchange: the set of held buttons (ButtonMask,
// numbered with the console keys), the kinds of view and the messages views send to their
// observers (the window).
#pragma once

#include "Controls/ConsoleKeys.h"

#include <cstdint>

enum ViewType : int32_t {
  VIEW_SONG = 0,
  VIEW_CHAIN = 1,
  VIEW_PHRASE = 2,
  VIEW_PROJECT = 3,
  VIEW_INSTRUMENT = 4,
  // The table view entered from the phrase view and from the instrument view.
  VIEW_TABLE = 5,
  VIEW_TABLE2 = 6,
  VIEW_GROOVE = 7,
  VIEW_MIXER = 8,
};

enum ViewMessageType : uint32_t {
  // data points to an int32_t ViewType.
  VM_SWITCH_VIEW = 0,
  VM_PLAYER_UPDATE = 1,
  // data points to the name (or path) of the project folder to open.
  VM_LOAD_PROJECT = 3,
  VM_CLOSE_PROJECT = 4,
  VM_QUIT = 6,
  // data points to the path of a save of the project's history, which the project is opened
  // from in place of its save file.
  VM_RESTORE_SAVE = 7,
};

// What a view passes to its observers' Update as the data pointer.
struct ViewMessage {
  uint32_t type = 0;
  void* data = nullptr;
};

// What a player notice tells the current view.
enum PlayerEvent : int32_t { PLAYER_START = 0, PLAYER_TICK = 1, PLAYER_STOP = 2 };
