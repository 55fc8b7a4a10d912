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

// The keys that reach the window as buttons: LEFT to START.
constexpr int kButtonCount = KEY_START + 1;

// The set of held buttons: bit i for the key of index i.
using ButtonMask = uint16_t;

constexpr ButtonMask ButtonBit(int key) {
  return static_cast<ButtonMask>(1u << key);
}

constexpr ButtonMask BUTTON_LEFT = ButtonBit(KEY_LEFT);   // 0x001
constexpr ButtonMask BUTTON_DOWN = ButtonBit(KEY_DOWN);   // 0x002
constexpr ButtonMask BUTTON_RIGHT = ButtonBit(KEY_RIGHT); // 0x004
constexpr ButtonMask BUTTON_UP = ButtonBit(KEY_UP);       // 0x008
constexpr ButtonMask BUTTON_L = ButtonBit(KEY_LSHOULDER); // 0x010
constexpr ButtonMask BUTTON_B = ButtonBit(KEY_B);         // 0x020
constexpr ButtonMask BUTTON_A = ButtonBit(KEY_A);         // 0x040
constexpr ButtonMask BUTTON_R = ButtonBit(KEY_RSHOULDER); // 0x080
constexpr ButtonMask BUTTON_START = ButtonBit(KEY_START); // 0x100

// The direction keys, the only ones that repeat while held.
constexpr ButtonMask BUTTON_DIRECTIONS = BUTTON_LEFT | BUTTON_DOWN | BUTTON_RIGHT | BUTTON_UP;
