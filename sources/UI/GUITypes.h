// The drawing value types of the screen, copied by value.
#pragma once

#include <cstdint>
#include <string>

struct RGBColor {
  // 0-255 each; only the low byte is drawn.
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
};

// Right and bottom are exclusive.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct TextStyle {
  // 0 normal, non-zero inverse video.
  uint8_t invert = 0;
};

// What the program asks of its window; the program passes {"velmora", true, true}.
struct WindowParams {
  std::string name = "velmora";
  bool cacheFonts = true;
  bool directScreen = true;
};

// The logical screen: 320x240 pixels, 40x30 cells of 8x8.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr int kGridColumns = 40;
constexpr int kGridRows = 30;
