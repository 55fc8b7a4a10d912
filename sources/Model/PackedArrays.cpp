/*
 * Turns arrays of 16-bit and 32-bit numbers into byte lists for SaveBlock and RestoreBlock, and
 * restores by packing the present values, decoding over them and unpacking the result.
 */
#include "Model/PackedArrays.h"

#include "Model/Persistency/PersistencyService.h"

#include <vector>

namespace {

std::vector<unsigned char> Pack16(const unsigned short* values, size_t count) {
  std::vector<unsigned char> bytes(count * 2);
  for (size_t i = 0; i < count; i++) {
    bytes[2 * i] = static_cast<unsigned char>(values[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(values[i] >> 8);
  }
  return bytes;
}

// The lowest byte comes first: 0x11223344 becomes 44 33 22 11. Shifting the value, not copying its
// memory, gives this order on every machine.
std::vector<unsigned char> Pack32(const uint32_t* values, size_t count) {
  std::vector<unsigned char> bytes(count * 4);
  for (size_t i = 0; i < count; i++) {
    for (int b = 0; b < 4; b++) {
      bytes[4 * i + b] = static_cast<unsigned char>((values[i] >> (8 * b)) & 0xFF);
    }
  }
  return bytes;
}

} // namespace

namespace PackedArrays {

void Save16(tinyxml2::XMLElement* parent, const char* name, const unsigned short* values,
            size_t count) {
  std::vector<unsigned char> bytes = Pack16(values, count);
  SaveBlock(parent, name, bytes.data(), bytes.size());
}

void Save32(tinyxml2::XMLElement* parent, const char* name, const uint32_t* values,
            size_t count) {
  std::vector<unsigned char> bytes = Pack32(values, count);
  SaveBlock(parent, name, bytes.data(), bytes.size());
}

void Restore16(tinyxml2::XMLElement* element, unsigned short* values, size_t count) {
  // Decoding starts from the present values, so when RestoreBlock writes only part of the bytes,
  // or none for a refused element, unpacking gives the rest back unchanged.
  std::vector<unsigned char> bytes = Pack16(values, count);
  RestoreBlock(element, bytes.data(), bytes.size());
  for (size_t i = 0; i < count; i++) {
    values[i] = static_cast<unsigned short>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
}

void Restore32(tinyxml2::XMLElement* element, uint32_t* values, size_t count) {
  std::vector<unsigned char> bytes = Pack32(values, count);
  RestoreBlock(element, bytes.data(), bytes.size());
  for (size_t i = 0; i < count; i++) {
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would not
    // fit once shifted by 24.
    values[i] = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                static_cast<uint32_t>(bytes[4 * i + 2]) << 16 |
                static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
  }
}

} // namespace PackedArrays
