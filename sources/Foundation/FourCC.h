// Four-character codes: four ASCII letters packed with the first letter in the lowest byte,
// so the bytes of the value in memory spell the code ("SMPL" is 0x4C504D53).
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t FourCC(const char (&code)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

inline std::string FourCCText(uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; i++) {
    text[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
  }
  return text;
}
