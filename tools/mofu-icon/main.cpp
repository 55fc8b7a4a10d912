// mofu-icon PATH: writes the window icon, a 32x32 24-bit BMP: the font's note, four times
// its size, in the cursor colour on the screen's background, framed in the first highlight
// colour.
#include "UI/Font.h"
#include "UI/Palette.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mofu-icon PATH\n");
    return 2;
  }
  const int size = 32;
  Palette palette;
  RGBColor background = palette.Get(COLOR_BACKGROUND);
  RGBColor note = palette.Get(COLOR_CURSOR);
  RGBColor frame = palette.Get(COLOR_HICOLOR1);
  const int code = 7;

  std::vector<uint8_t> out = {'B', 'M'};
  const uint32_t rowBytes = size * 3; // 96, already a multiple of 4
  const uint32_t dataSize = rowBytes * size;
  Put32(out, 14 + 40 + dataSize);
  Put32(out, 0);
  Put32(out, 14 + 40);
  Put32(out, 40);
  Put32(out, size);
  Put32(out, size);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, dataSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // Rows bottom up, pixels as blue, green, red.
  for (int y = size - 1; y >= 0; y--) {
    for (int x = 0; x < size; x++) {
      RGBColor color = background;
      if (x == 0 || y == 0 || x == size - 1 || y == size - 1) {
        color = frame;
      } else if (Font::IsInk(code, y / 4, x / 4)) {
        color = note;
      }
      out.push_back(static_cast<uint8_t>(color.blue));
      out.push_back(static_cast<uint8_t>(color.green));
      out.push_back(static_cast<uint8_t>(color.red));
    }
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "mofu-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  written = std::fclose(file) == 0 && written;
  if (!written) {
    std::fprintf(stderr, "mofu-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
