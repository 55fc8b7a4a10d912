// The PNG encoder: its checksums and a decode of what it writes.
#include "UI/PngWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Reads a big-endian number, the byte order of PNG fields and of the zlib checksum. The casts come
// before the shifts because a byte is otherwise promoted to a signed int, which a top byte of 0x80
// or more would overflow.
uint32_t Big32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

} // namespace

TEST(PngWriter, Checksums) {
  const char* check = "123456789";
  EXPECT_EQ(PngWriter::Crc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
  const char* wiki = "Wikipedia";
  EXPECT_EQ(PngWriter::Adler32(reinterpret_cast<const uint8_t*>(wiki), 9), 0x11E60398u);
  EXPECT_EQ(PngWriter::Adler32(nullptr, 0), 1u);
}

// Walks the chunks, checks every CRC, undoes the stored deflate blocks and compares the
// pixels. The image is large enough to need several stored blocks.
TEST(PngWriter, EncodesAnImageThatDecodesBack) {
  const int width = 320;
  const int height = 240;
  std::vector<uint32_t> pixels(width * height);
  for (int i = 0; i < width * height; i++) {
    // Multiplying by an odd constant gives each of the 76800 pixels a different 24-bit value, so a
    // shifted, swapped or lost pixel cannot go unnoticed. The top byte is masked off because the
    // image stores only red, green and blue.
    pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  }
  std::vector<uint8_t> png = PngWriter::Encode(pixels.data(), width, height);
  ASSERT_GT(png.size(), 8u);
  ASSERT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);

  std::vector<uint8_t> zlib;
  std::vector<std::string> types;
  size_t at = 8;
  // A chunk has 12 bytes around its data: length, type and CRC, four bytes each.
  while (at + 12 <= png.size()) {
    uint32_t length = Big32(&png[at]);
    ASSERT_LE(at + 12 + length, png.size());
    std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    types.push_back(type);
    // The CRC covers the type and the data but not the length field, hence the start at at + 4 and
    // the size length + 4.
    EXPECT_EQ(Big32(&png[at + 8 + length]), PngWriter::Crc32(&png[at + 4], length + 4)) << type;
    if (type == "IHDR") {
      EXPECT_EQ(Big32(&png[at + 8]), static_cast<uint32_t>(width));
      EXPECT_EQ(Big32(&png[at + 12]), static_cast<uint32_t>(height));
      // Eight bits per channel and colour type 2, which is RGB without a palette or alpha. The
      // pixel size of three bytes used below depends on this.
      EXPECT_EQ(png[at + 16], 8);
      EXPECT_EQ(png[at + 17], 2);
    }
    if (type == "IDAT") {
      zlib.insert(zlib.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    }
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size());
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  ASSERT_GE(zlib.size(), 6u);
  // The two zlib header bytes, read as one big-endian number, must be a multiple of 31; 0x78 0x01,
  // for example, is 30721 = 31 * 991.
  EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0);
  std::vector<uint8_t> raw;
  size_t p = 2;
  int blocks = 0;
  for (bool last = false; !last;) {
    ASSERT_LE(p + 5, zlib.size());
    last = (zlib[p] & 1) != 0;
    // Bit 0 marks the last block and the next two bits are zero for a stored block. The rest is
    // padding up to the byte boundary, so the whole byte can only be 0 or 1.
    ASSERT_EQ(zlib[p] >> 1, 0) << "stored block expected";
    uint16_t length = static_cast<uint16_t>(zlib[p + 1] | zlib[p + 2] << 8);
    uint16_t inverse = static_cast<uint16_t>(zlib[p + 3] | zlib[p + 4] << 8);
    // The length is little-endian here, unlike in the chunks, and is followed by its complement.
    // The cast is needed because ~ works on a promoted int and would give a negative number.
    ASSERT_EQ(static_cast<uint16_t>(~length), inverse);
    raw.insert(raw.end(), zlib.begin() + p + 5, zlib.begin() + p + 5 + length);
    p += 5 + length;
    blocks++;
  }
  // A stored block holds at most 65535 bytes, and 240 lines of 961 bytes make 230640, so at least
  // four blocks are needed.
  EXPECT_GT(blocks, 1);
  ASSERT_EQ(p + 4, zlib.size());
  // Adler-32 is taken over the unpacked bytes, so it can be checked only after all blocks are
  // joined.
  EXPECT_EQ(Big32(&zlib[p]), PngWriter::Adler32(raw.data(), raw.size()));
  ASSERT_EQ(raw.size(), static_cast<size_t>(height * (1 + 3 * width)));
  for (int y = 0; y < height; y++) {
    const uint8_t* line = &raw[y * (1 + 3 * width)];
    // Each line starts with its filter type. Type 0 leaves the bytes unchanged, so the pixels can
    // be compared without undoing a filter.
    ASSERT_EQ(line[0], 0);
    for (int x = 0; x < width; x++) {
      uint32_t pixel = static_cast<uint32_t>(line[1 + 3 * x]) << 16 |
                       static_cast<uint32_t>(line[2 + 3 * x]) << 8 | line[3 + 3 * x];
      ASSERT_EQ(pixel, pixels[y * width + x]);
    }
  }
}
