// Save-file blocks of 16-bit and 32-bit arrays. The save file stores them as their bytes
// with the lowest byte first (parameters low byte first, command codes in character order),
// whatever the byte order of the machine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tinyxml2 {
class XMLElement;
}

namespace PackedArrays {

void Save16(tinyxml2::XMLElement* parent, const char* name, const unsigned short* values,
            size_t count);
void Save32(tinyxml2::XMLElement* parent, const char* name, const uint32_t* values,
            size_t count);

// Decodes the element's blocks over the array as if its bytes were decoded in place: items
// the element does not reach keep their value.
void Restore16(tinyxml2::XMLElement* element, unsigned short* values, size_t count);
void Restore32(tinyxml2::XMLElement* element, uint32_t* values, size_t count);

} // namespace PackedArrays
