// The key names of configuration and mapping files, and their translation to SDL2's keys.
// The names and codes are those of the classic SDL key table: entry i is the name of key code
// i, 0 to 322 ("backspace" 8, "return" 13, "space" 32, "[1]" 257, "up" 273, "f1" 282,
// "left ctrl" 306, "left alt" 308); codes without a key are named "unknown key".
#pragma once

#include <SDL.h>

namespace SDLKeyNames {

constexpr int kKeyCount = 323;

// The name of a key code; "unknown key" outside the table or for codes without a key.
const char* Name(int code);
// The key code of an SDL2 key, 0 when the table has none for it.
int FromSDL(SDL_Keycode key);
// The SDL2 key of a key code, SDLK_UNKNOWN when there is none.
SDL_Keycode ToSDL(int code);

} // namespace SDLKeyNames
