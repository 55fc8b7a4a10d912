// The console's keys, numbered once for the whole program: the index that key events carry
// (WindowEvent::button), the bit of the set of held buttons that the window hands its views
// (ButtonMask), and the slot of the event manager's key mapping table. The two volume keys
// follow the nine buttons; they drive mixer commands and never reach the window.
#pragma once

#include <cstdint>

enum ConsoleKey : int32_t {
  KEY_LEFT = 0,
  KEY_DOWN = 1,
  KEY_RIGHT = 2,
  KEY_UP = 3,
  KEY_LSHOULDER = 4, // L
  KEY_B = 5,
  KEY_A = 6,
  KEY_RSHOULDER = 7, // R
  KEY_START = 8,
  KEY_VOLINC = 9,
  KEY_VOLDEC = 10,
  KEY_COUNT = 11
};

// The set of held buttons that the window hands its views: bit i for the key of index i.
using ButtonMask = uint16_t;

enum : ButtonMask {
  BUTTON_LEFT = 1u << KEY_LEFT,   // 0x001
  BUTTON_DOWN = 1u << KEY_DOWN,   // 0x002
  BUTTON_RIGHT = 1u << KEY_RIGHT, // 0x004
  BUTTON_UP = 1u << KEY_UP,       // 0x008
  BUTTON_L = 1u << KEY_LSHOULDER, // 0x010
  BUTTON_B = 1u << KEY_B,         // 0x020
  BUTTON_A = 1u << KEY_A,         // 0x040
  BUTTON_R = 1u << KEY_RSHOULDER, // 0x080
  BUTTON_START = 1u << KEY_START, // 0x100
};

// The direction keys, the only ones that repeat while held.
constexpr ButtonMask kDirectionButtons = BUTTON_LEFT | BUTTON_DOWN | BUTTON_RIGHT | BUTTON_UP;

// The mask of a key event's button index (0 LEFT ... 8 START); 0 outside 0-15.
constexpr ButtonMask ButtonOf(int index) {
  return index >= 0 && index < 16 ? static_cast<ButtonMask>(1u << index) : 0;
}
