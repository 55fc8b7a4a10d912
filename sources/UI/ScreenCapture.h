// Writing what the screen shows: the text grid as 30 lines of 40 cells followed by 30 lines
// of 40 colour marks, and the 320x240 picture as a PNG. Used by the test script facility of
// the program and by tests. Main thread.
#pragma once

#include <cstdint>
#include <string>

class TextGrid;

namespace ScreenCapture {

// The UTF-8 text of a font code: itself for printable ASCII, a symbol of the same meaning
// for the pictograms, the segmented digits, the triangle and the blank codes.
const char* GlyphText(int code);

// The colour mark of an attribute: '0'-'9' for the ten palette entries, 'a'-'j' for the same
// in inverse video, '+' and '*' for indexes above 9 (drawn in the foreground colour).
char ColorMark(uint8_t attribute);

// The cells as last presented, each line ending in a newline.
std::string FormatText(const TextGrid& grid);

// Through the installed file system; false when the file cannot be written.
bool WriteText(const TextGrid& grid, const char* path);
bool WritePng(const uint32_t* pixels, int width, int height, const char* path);

} // namespace ScreenCapture
