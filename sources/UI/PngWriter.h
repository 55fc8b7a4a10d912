// A small PNG encoder for screen captures: 8-bit RGB, no interlace, the image data in
// stored (uncompressed) deflate blocks, with our own CRC-32 and Adler-32. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PngWriter {

// pixels are 0x00RRGGBB, row by row.
std::vector<uint8_t> Encode(const uint32_t* pixels, int width, int height);

// The checksums of the format, exposed for tests.
uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t length, uint32_t adler = 1);

} // namespace PngWriter
