/*
 * Builds a whole PNG in memory. Encode turns the pixels into scanlines, wraps these in a zlib
 * stream of stored blocks, and passes header, data and end marker to PutChunk, which adds length
 * and checksum. Numbers are written high byte first, except the stored block lengths, which
 * deflate wants low byte first.
 */
#include "UI/PngWriter.h"

#include <algorithm>

namespace {

// Holds the CRC effect of each byte value, worked out bit by bit once, so that Crc32 needs one
// lookup per byte.
struct CrcTable {
  uint32_t entries[256];
  CrcTable() {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++) {
        c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      }
      entries[n] = c;
    }
  }
};

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// The length counts the data alone, while the CRC covers type and data, so start is taken after
// the length is written. The type must have four characters.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, PngWriter::Crc32(out.data() + start, out.size() - start));
}

} // namespace

// The inversions on entry and exit cancel between calls, so passing an earlier result as crc
// continues the checksum over the next piece.
uint32_t PngWriter::Crc32(const uint8_t* data, size_t length, uint32_t crc) {
  static const CrcTable table;
  crc = ~crc;
  for (size_t i = 0; i < length; i++) {
    crc = table.entries[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  }
  return ~crc;
}

// Both sums are reduced at each byte, so they cannot overflow and fit in 16 bits. From the start
// value 1, a single byte 1 gives a = 2 and b = 2, thus 0x00020002.
uint32_t PngWriter::Adler32(const uint8_t* data, size_t length, uint32_t adler) {
  uint32_t a = adler & 0xFFFF;
  uint32_t b = adler >> 16;
  for (size_t i = 0; i < length; i++) {
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

std::vector<uint8_t> PngWriter::Encode(const uint32_t* pixels, int width, int height) {
  // Scanlines: filter byte 0 (none), then R, G, B per pixel.
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
  for (int y = 0; y < height; y++) {
    raw.push_back(0);
    for (int x = 0; x < width; x++) {
      uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      raw.push_back(static_cast<uint8_t>(p >> 16));
      raw.push_back(static_cast<uint8_t>(p >> 8));
      raw.push_back(static_cast<uint8_t>(p));
    }
  }

  // zlib stream: header 0x78 0x01, stored blocks of at most 65535 bytes, Adler-32.
  std::vector<uint8_t> zlib = {0x78, 0x01};
  size_t offset = 0;
  // The body runs at least once, so even empty data gets a final block. A 320x240 picture has 240
  // * 961 = 230640 bytes and takes four blocks, the last of 34035.
  do {
    size_t length = std::min<size_t>(65535, raw.size() - offset);
    bool last = offset + length == raw.size();
    // Bit 0 marks the final block, and the zero bits above it select the stored type.
    zlib.push_back(last ? 1 : 0);
    zlib.push_back(static_cast<uint8_t>(length));
    zlib.push_back(static_cast<uint8_t>(length >> 8));
    // The format requires the length to be followed by its complement.
    zlib.push_back(static_cast<uint8_t>(~length));
    zlib.push_back(static_cast<uint8_t>(~length >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<long>(offset),
                raw.begin() + static_cast<long>(offset + length));
    offset += length;
  } while (offset < raw.size());
  // The checksum covers the scanline bytes, not the block headers between them.
  PutBig32(zlib, Adler32(raw.data(), raw.size()));

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header.push_back(8); // bit depth
  header.push_back(2); // colour type RGB
  header.push_back(0); // deflate
  header.push_back(0); // adaptive filtering
  header.push_back(0); // no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", {});
  return png;
}
