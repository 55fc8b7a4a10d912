// Reads back the PNG files that the program's screen capture writes (8-bit RGB in stored
// deflate blocks), for comparing pictures in tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Decodes a captured picture in three passes, each feeding the next. The whole file is loaded into
// memory, its chunks are walked to take the size from IHDR and join the IDAT data, and the stored
// blocks in that data are unpacked into rows. The rows become pixels only if their total length
// fits the size exactly. A file that can't be opened reads as empty and ends as an empty picture
// of size 0 by 0.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return bytes;
  }
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  std::fclose(file);
  return bytes;
}

// The pixels as 0x00RRGGBB, or nothing when the file is not such a PNG.
inline std::vector<uint32_t> ReadCapturePng(const std::string& path, int& width, int& height) {
  std::vector<uint8_t> png = ReadFileBytes(path);
  auto big32 = [&](size_t at) {
    return static_cast<uint32_t>(png[at]) << 24 | static_cast<uint32_t>(png[at + 1]) << 16 |
           static_cast<uint32_t>(png[at + 2]) << 8 | png[at + 3];
  };
  std::vector<uint8_t> zlib;
  width = height = 0;
  size_t at = 8;
  // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each.
  while (png.size() >= 8 && at + 12 <= png.size()) {
    uint32_t length = big32(at);
    if (at + 12 + length > png.size()) {
      return {};
    }
    std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    if (type == "IHDR") {
      width = static_cast<int>(big32(at + 8));
      height = static_cast<int>(big32(at + 12));
    } else if (type == "IDAT") {
      zlib.insert(zlib.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    }
    at += 12 + length;
  }
  std::vector<uint8_t> raw;
  // The blocks start after the 2-byte zlib header.
  size_t p = 2;
  for (bool last = false; !last && p + 5 <= zlib.size();) {
    last = (zlib[p] & 1) != 0;
    // Block lengths are little-endian, unlike the chunk lengths: bytes 34 12 give 0x1234. The 2
    // bytes after them hold the complement, hence 5 bytes before the data.
    size_t length = zlib[p + 1] | zlib[p + 2] << 8;
    if (p + 5 + length > zlib.size()) {
      return {};
    }
    raw.insert(raw.end(), zlib.begin() + p + 5, zlib.begin() + p + 5 + length);
    p += 5 + length;
  }
  // Each row starts with a filter byte, so a width of 320 gives 961 bytes.
  size_t stride = 1 + 3 * static_cast<size_t>(width);
  if (width <= 0 || raw.size() != stride * static_cast<size_t>(height)) {
    return {};
  }
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const uint8_t* rgb = &raw[y * stride + 1 + 3 * x];
      pixels.push_back(static_cast<uint32_t>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2]);
    }
  }
  return pixels;
}
