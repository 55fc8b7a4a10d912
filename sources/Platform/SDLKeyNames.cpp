#include "Platform/SDLKeyNames.h"

#include <string>

namespace {

struct KeyPair {
  int code;
  SDL_Keycode key;
  const char* name;
};

// Keys whose SDL2 key is not their code: everything beyond the ASCII range, and the two
// control keys of the ASCII range that SDL2 moved to its own codes. For every other code
// below 256 the code, the SDL2 key and the character agree.
constexpr KeyPair kKeys[] = {
    {12, SDLK_CLEAR, "clear"},
    {19, SDLK_PAUSE, "pause"},
    {256, SDLK_KP_0, "[0]"},
    {257, SDLK_KP_1, "[1]"},
    {258, SDLK_KP_2, "[2]"},
    {259, SDLK_KP_3, "[3]"},
    {260, SDLK_KP_4, "[4]"},
    {261, SDLK_KP_5, "[5]"},
    {262, SDLK_KP_6, "[6]"},
    {263, SDLK_KP_7, "[7]"},
    {264, SDLK_KP_8, "[8]"},
    {265, SDLK_KP_9, "[9]"},
    {266, SDLK_KP_PERIOD, "[.]"},
    {267, SDLK_KP_DIVIDE, "[/]"},
    {268, SDLK_KP_MULTIPLY, "[*]"},
    {269, SDLK_KP_MINUS, "[-]"},
    {270, SDLK_KP_PLUS, "[+]"},
    {271, SDLK_KP_ENTER, "enter"},
    {272, SDLK_KP_EQUALS, "equals"},
    {273, SDLK_UP, "up"},
    {274, SDLK_DOWN, "down"},
    {275, SDLK_RIGHT, "right"},
    {276, SDLK_LEFT, "left"},
    {277, SDLK_INSERT, "insert"},
    {278, SDLK_HOME, "home"},
    {279, SDLK_END, "end"},
    {280, SDLK_PAGEUP, "page up"},
    {281, SDLK_PAGEDOWN, "page down"},
    {282, SDLK_F1, "f1"},
    {283, SDLK_F2, "f2"},
    {284, SDLK_F3, "f3"},
    {285, SDLK_F4, "f4"},
    {286, SDLK_F5, "f5"},
    {287, SDLK_F6, "f6"},
    {288, SDLK_F7, "f7"},
    {289, SDLK_F8, "f8"},
    {290, SDLK_F9, "f9"},
    {291, SDLK_F10, "f10"},
    {292, SDLK_F11, "f11"},
    {293, SDLK_F12, "f12"},
    {294, SDLK_F13, "f13"},
    {295, SDLK_F14, "f14"},
    {296, SDLK_F15, "f15"},
    {300, SDLK_NUMLOCKCLEAR, "numlock"},
    {301, SDLK_CAPSLOCK, "caps lock"},
    {302, SDLK_SCROLLLOCK, "scroll lock"},
    {303, SDLK_RSHIFT, "right shift"},
    {304, SDLK_LSHIFT, "left shift"},
    {305, SDLK_RCTRL, "right ctrl"},
    {306, SDLK_LCTRL, "left ctrl"},
    {307, SDLK_RALT, "right alt"},
    {308, SDLK_LALT, "left alt"},
    // SDL2 has one GUI key on each side where the classic table had meta and super keys;
    // the GUI keys are the super keys (the keys with the system logo), and no SDL2 key
    // reaches the two meta names, which stay valid in files.
    {309, SDLK_UNKNOWN, "right meta"},
    {310, SDLK_UNKNOWN, "left meta"},
    {311, SDLK_LGUI, "left super"},
    {312, SDLK_RGUI, "right super"},
    {313, SDLK_MODE, "alt gr"},
    // SDL2 reports both the menu key of PC keyboards and the compose key as its
    // "Application" key; they reach "menu", the name that key had. Break (control and
    // pause) has no key of its own in SDL2: pause is pause.
    {314, SDLK_UNKNOWN, "compose"},
    {315, SDLK_HELP, "help"},
    {316, SDLK_PRINTSCREEN, "print screen"},
    {317, SDLK_SYSREQ, "sys req"},
    {318, SDLK_UNKNOWN, "break"},
    {319, SDLK_MENU, "menu"},
    {320, SDLK_POWER, "power"},
    {321, SDLK_CURRENCYUNIT, "euro"},
    {322, SDLK_UNDO, "undo"},
};

// Further SDL2 keys that arrive for a code of the table.
constexpr KeyPair kAlsoArriving[] = {
    {319, SDLK_APPLICATION, "menu"},
};

struct NameTable {
  std::string names[SDLKeyNames::kKeyCount];
  NameTable() {
    for (std::string& name : names) {
      name = "unknown key";
    }
    names[8] = "backspace";
    names[9] = "tab";
    names[12] = "clear";
    names[13] = "return";
    names[19] = "pause";
    names[27] = "escape";
    names[32] = "space";
    // The printable characters that have a key of their own are named by the character.
    for (const char* c = "!\"#$&'()*+,-./0123456789:;<=>?@[\\]^_`abcdefghijklmnopqrstuvwxyz";
         *c != '\0'; c++) {
      names[static_cast<unsigned char>(*c)] = std::string(1, *c);
    }
    names[127] = "delete";
    for (int i = 0; i <= 95; i++) {
      names[160 + i] = "world " + std::to_string(i);
    }
    for (const KeyPair& pair : kKeys) {
      names[pair.code] = pair.name;
    }
  }
};

const NameTable& Names() {
  static const NameTable table;
  return table;
}

} // namespace

const char* SDLKeyNames::Name(int code) {
  if (code < 0 || code >= kKeyCount) {
    return "unknown key";
  }
  return Names().names[code].c_str();
}

int SDLKeyNames::FromSDL(SDL_Keycode key) {
  if (key == SDLK_UNKNOWN) {
    return 0;
  }
  for (const KeyPair& pair : kKeys) {
    if (pair.key == key) {
      return pair.code;
    }
  }
  for (const KeyPair& pair : kAlsoArriving) {
    if (pair.key == key) {
      return pair.code;
    }
  }
  // ASCII keys and the Latin-1 letters (the "world" keys) keep their codes.
  if (key > 0 && key < 256) {
    return static_cast<int>(key);
  }
  return 0;
}

SDL_Keycode SDLKeyNames::ToSDL(int code) {
  for (const KeyPair& pair : kKeys) {
    if (pair.code == code) {
      return pair.key;
    }
  }
  if (code > 0 && code < 256 && std::string(Name(code)) != "unknown key") {
    return static_cast<SDL_Keycode>(code);
  }
  return SDLK_UNKNOWN;
}
