/*
 * Keeps the screen colours in a table addressed by ColorIndex. The constructor fills in defaults,
 * ReadConfig then overwrites those that have a configured value, and Get and Set check the index.
 */
#include "UI/Palette.h"

#include "System/Config.h"

#include <cstring>

namespace {

constexpr RGBColor Color(uint32_t rgb) {
  return RGBColor{static_cast<uint16_t>((rgb >> 16) & 0xFF),
                  static_cast<uint16_t>((rgb >> 8) & 0xFF), static_cast<uint16_t>(rgb & 0xFF)};
}

// Ties a configuration key to its table slot. COLOR_GREEN has no key below, so ReadConfig leaves
// it alone.
struct PaletteKey {
  const char* key;
  int index;
};

// The order in which the keys are read.
constexpr PaletteKey kKeys[] = {
    {"BACKGROUND", COLOR_BACKGROUND},   {"FOREGROUND", COLOR_FOREGROUND},
    {"SONGVIEW_FE", COLOR_SONGVIEW_FE}, {"SONGVIEW_00", COLOR_SONGVIEW_00},
    {"HICOLOR1", COLOR_HICOLOR1},       {"HICOLOR2", COLOR_HICOLOR2},
    {"CURSORCOLOR", COLOR_CURSOR},      {"ROWCOLOR1", COLOR_ROW1},
    {"ROWCOLOR2", COLOR_ROW2},
};

// 'A' (0x41) gives 10 and '7' gives 7, but 'a' gives 42. The unsigned cast keeps bytes above 0x7F
// from turning negative.
int Digit(char c) {
  unsigned char code = static_cast<unsigned char>(c);
  return code > 0x40 ? code - 0x37 : code - 0x30;
}

} // namespace

// The values stand in ColorIndex order, so reordering either one changes which colour a view gets.
Palette::Palette()
    : colors_{Color(0x1D0A1F), Color(0xF5EBFF), Color(0xB750D1), Color(0xDB33DB),
              Color(0x00FF00), Color(0xFF008C), Color(0xA55B8F), Color(0x853B6F),
              Color(0xBA28F9), Color(0xFF00FF)} {}

void Palette::ReadConfig() {
  Config* config = Config::GetInstance();
  for (const PaletteKey& key : kKeys) {
    // A missing key keeps the present colour, while a value that is too short sets black.
    if (const char* value = config->GetValue(key.key)) {
      colors_[key.index] = ParseColor(value);
    }
  }
}

RGBColor Palette::Get(int index) const {
  if (index < 0 || index >= kColorCount) {
    return colors_[COLOR_FOREGROUND];
  }
  return colors_[index];
}

void Palette::Set(int index, RGBColor color) {
  if (index >= 0 && index < kColorCount) {
    colors_[index] = color;
  }
}

RGBColor Palette::ParseColor(const char* text) {
  // The reader takes six characters; a shorter value would read past its end.
  if (text == nullptr || std::strlen(text) < 6) {
    return RGBColor{};
  }
  uint16_t component[3];
  for (int i = 0; i < 3; i++) {
    int value = Digit(text[2 * i]) * 16 + Digit(text[2 * i + 1]);
    // The second modulo handles negative values: two blanks give -16 * 16 - 16 = -272, whose
    // remainder -16 becomes 240.
    component[i] = static_cast<uint16_t>(((value % 256) + 256) % 256);
  }
  return RGBColor{component[0], component[1], component[2]};
}
