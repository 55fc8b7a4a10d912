// Writes and reads the save file "project:mofusav.dat": the root "VELMORA" with one element
// per registered section, in registration order. Main thread.
#pragma once

#include "Foundation/FourCC.h"
#include "Foundation/Services/Service.h"
#include "Foundation/T_Singleton.h"
#include "System/Console/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Path;
class PersistencyDocument;
namespace tinyxml2 {
class XMLElement;
}

constexpr uint32_t kPersistencyServiceType = FourCC("SVPS");

class PersistencyService : public Service, public T_Singleton<PersistencyService> {
public:
  PersistencyService();

  // Saves to "project:mofusav.dat" without ever destroying the previous save: the document
  // goes to a temporary file in the same folder, is flushed to the device and renamed over
  // the old file. A failure leaves the old file as it was.
  Result Save();
  Result Save(const Path& target);
  // Loads "project:mofusav.dat"; false when it is missing, cannot be decoded or has no root.
  bool Load();
  bool Load(const Path& source);
  // The same; on failure reason says why. It stays empty for a save file that is not there,
  // the one failure that is no error (a new project).
  bool Load(const Path& source, std::string& reason);
  // Loads a save file already in memory (plain or compressed form).
  bool LoadFromMemory(const char* data, size_t size);
  bool LoadFromMemory(const char* data, size_t size, std::string& reason);

  // The save file as text, as Save writes it.
  std::string SaveToString();

  // Decodes the compressed form (a 32-bit little-endian length, then the marker stream)
  // into output. False for a damaged stream: a reference before the start, output beyond
  // the announced length, an announced length above the limit, or a truncated stream.
  static bool Decompress(const unsigned char* data, size_t size, std::string& output);

  // Bounds on what a load reads, so that a hostile or damaged file cannot take the memory of
  // the machine: a full project (every song row, chain, phrase, table and instrument used)
  // saves about 430 KB in about 15 000 elements and attributes. A save file, and the document
  // that its compressed form announces, may hold at most 16 MiB; the document at most
  // 250 000 elements and attributes together, counted on its text before it is parsed (the
  // parsed tree takes about a hundred bytes for each).
  static constexpr uint32_t kMaxDocumentSize = 16u * 1024u * 1024u;
  static constexpr size_t kMaxDocumentNodes = 250000;

private:
  bool RestoreDocument(PersistencyDocument& document, std::string& reason);
};

// Writes length bytes as "DATA" blocks of 64 under a new element named name.
void SaveBlock(tinyxml2::XMLElement* parent, const char* name, const unsigned char* data,
               size_t length);
// An "ID" attribute of the save file: two upper-case hexadecimal digits; -1 for anything else.
int ReadHexId(const char* text);
// Decodes the children of element into destination, contiguously, stopping at capacity.
// Returns the number of bytes written. Whitespace inside a hexadecimal block is skipped; a
// block with any other character that is not a hexadecimal digit, or with an odd number of
// digits, cannot be decoded without shifting every byte after it: the whole element is then
// refused with an error naming it, the destination keeps what it held and 0 is returned.
size_t RestoreBlock(tinyxml2::XMLElement* element, unsigned char* destination, size_t capacity);
