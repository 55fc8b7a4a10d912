// The values views and the application window exchange: the set of held buttons, the kinds
// of view and the messages views send to their observers (the window).
#pragma once

#include <cstdint>

// One bit per console button, bit i for the button index i of the window's key events.
using ButtonMask = uint16_t;

enum : ButtonMask {
  BUTTON_LEFT = 0x001,
  BUTTON_DOWN = 0x002,
  BUTTON_RIGHT = 0x004,
  BUTTON_UP = 0x008,
  BUTTON_L = 0x010,
  BUTTON_B = 0x020,
  BUTTON_A = 0x040,
  BUTTON_R = 0x080,
  BUTTON_START = 0x100,
};

constexpr ButtonMask kDirectionButtons = BUTTON_LEFT | BUTTON_DOWN | BUTTON_RIGHT | BUTTON_UP;

// The mask of a key event's button index (0 LEFT ... 8 START); 0 outside 0-15.
constexpr ButtonMask ButtonOf(int index) {
  return index >= 0 && index < 16 ? static_cast<ButtonMask>(1u << index) : 0;
}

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
};

// What a view passes to its observers' Update as the data pointer.
struct ViewMessage {
  uint32_t type = 0;
  void* data = nullptr;
};

// What a player notice tells the current view.
enum PlayerEvent : int32_t { PLAYER_START = 0, PLAYER_TICK = 1, PLAYER_STOP = 2 };
