/*
 * Turns the presented cells or a pixel picture into bytes in memory and saves them through one
 * shared helper. The text form reads the grid's shown cells, so changes not yet presented do not
 * appear in it.
 */
#include "UI/ScreenCapture.h"

#include "System/FileSystem/FileSystem.h"
#include "System/FileSystem/Path.h"
#include "UI/PngWriter.h"
#include "UI/TextGrid.h"

#include <vector>

namespace {

// Codes 0-31: blank, the fifteen pictograms, the segmented digits and more blanks.
const char* const kLowCodes[32] = {
    "\u00B7",     "\u25B6",     "\u25C0",     "\u2191",     "\u2193",     "\u25CB",
    "\u25CF",     "\u266A",     "\u25A1",     "\u25A0",     "\u22A0",     "\u25C9",
    "\u266B",     "\u2192",     "\u2190",     "\u2592",     "\U0001FBF0", "\U0001FBF1",
    "\U0001FBF2", "\U0001FBF3", "\U0001FBF4", "\U0001FBF5", "\U0001FBF6", "\U0001FBF7",
    "\U0001FBF8", "\U0001FBF9", "\u00B7",     "\u00B7",     "\u00B7",     "\u00B7",
    "\u00B7",     "\u00B7",
};

// Answers false without a file system or path, and when opening, writing or closing fails.
bool WriteBytes(const char* path, const void* data, size_t size) {
  FileSystem* fs = FileSystem::GetInstance();
  if (fs == nullptr || path == nullptr) {
    return false;
  }
  Path resolved(path);
  I_File* file = fs->Open(resolved.GetPath().c_str(), "w");
  if (file == nullptr) {
    return false;
  }
  // Empty data counts as written without a call to Write.
  bool written = size == 0 || file->Write(data, 1, static_cast<int>(size)) == static_cast<int>(size);
  // The file is closed and deleted even after a short write, and a failed close alone makes the
  // result false.
  bool closed = file->Close();
  delete file;
  return written && closed;
}

} // namespace

// The returned strings are static, so they stay valid and the caller must not free them. Codes
// outside 0 to 127 give the replacement character.
const char* ScreenCapture::GlyphText(int code) {
  // One two-byte string per code, because a single character needs its own terminator to be
  // returned as text.
  struct AsciiTable {
    char text[128][2];
    AsciiTable() {
      for (int c = 0; c < 128; c++) {
        text[c][0] = static_cast<char>(c);
        text[c][1] = '\0';
      }
    }
  };
  static const AsciiTable ascii;
  if (code >= 0x20 && code < 0x7F) {
    return ascii.text[code];
  }
  if (code >= 0 && code < 32) {
    return kLowCodes[code];
  }
  if (code == 0x7F) {
    return "\u25B2";
  }
  return "\uFFFD";
}

char ScreenCapture::ColorMark(uint8_t attribute) {
  // Attribute 0x03 gives '3', and 0x83, the same colour inverted, gives 'd'.
  int index = attribute & 0x7F;
  bool inverted = (attribute & TextGrid::kInvertBit) != 0;
  if (index > 9) {
    return inverted ? '*' : '+';
  }
  return static_cast<char>((inverted ? 'a' : '0') + index);
}

std::string ScreenCapture::FormatText(const TextGrid& grid) {
  std::string text;
  for (int y = 0; y < kGridRows; y++) {
    for (int x = 0; x < kGridColumns; x++) {
      // Symbols take several bytes in UTF-8, so a line of 40 cells can be longer than 40 bytes.
      text += GlyphText(static_cast<unsigned char>(grid.GetShownChar(x, y)));
    }
    text += '\n';
  }
  for (int y = 0; y < kGridRows; y++) {
    for (int x = 0; x < kGridColumns; x++) {
      // The marks follow in the same cell order, so the colour of text line y is found 30 lines
      // further down.
      text += ColorMark(grid.GetShownAttribute(x, y));
    }
    text += '\n';
  }
  return text;
}

bool ScreenCapture::WriteText(const TextGrid& grid, const char* path) {
  std::string text = FormatText(grid);
  return WriteBytes(path, text.data(), text.size());
}

bool ScreenCapture::WritePng(const uint32_t* pixels, int width, int height, const char* path) {
  std::vector<uint8_t> png = PngWriter::Encode(pixels, width, height);
  return WriteBytes(path, png.data(), png.size());
}
