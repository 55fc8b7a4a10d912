// Sizes and markers of the song model, shared by the stores, the player and the views.
#pragma once

#include "Foundation/FourCC.h"

#include <cstdint>

constexpr int SONG_CHANNEL_COUNT = 8;
constexpr int SONG_ROW_COUNT = 256;
constexpr int CHAIN_COUNT = 255;
constexpr int PHRASE_COUNT = 255;
// Rows of a chain, steps of a phrase.
constexpr int STEPS_PER_BLOCK = 16;
constexpr unsigned char EMPTY_VALUE = 0xFF;
// What the chain and phrase allocators answer when every entry is in use.
constexpr unsigned short NO_MORE_CHAIN = 0x100;
constexpr unsigned short NO_MORE_PHRASE = 0x100;
// The empty command "----" as a four-character code.
constexpr uint32_t EMPTY_COMMAND = FourCC("----");
