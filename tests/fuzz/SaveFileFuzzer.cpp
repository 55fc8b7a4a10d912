// Feeds arbitrary bytes to the save-file loader: XML, the compressed form and the block
// decoding of the sections, through the same path a project load takes.
#include "Model/Persistency/PersistencyService.h"
#include "Model/Persistency/Persistent.h"
#include "SilentLog.h"

#include <cstddef>
#include <cstdint>
#include <tinyxml2.h>

namespace {

// A section shaped like the song's: fixed arrays filled from blocks, attributes read.
struct ArraySection : Persistent {
  ArraySection(const char* name) : Persistent(name) {}
  void SaveContent(tinyxml2::XMLElement*) override {}
  void RestoreContent(tinyxml2::XMLElement* element) override {
    for (auto* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      RestoreBlock(child, small, sizeof(small));
      RestoreBlock(child, large, sizeof(large));
      child->IntAttribute("VALUE");
      child->Attribute("NAME");
    }
  }
  unsigned char small[32];
  unsigned char large[2048];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  static ArraySection* sections[3];
  if (!ready) {
    SilenceLog();
    PersistencyService::GetInstance();
    sections[0] = new ArraySection("PROJECT");
    sections[1] = new ArraySection("SONG");
    sections[2] = new ArraySection("TABLES");
    ready = true;
  }
  PersistencyService::GetInstance()->LoadFromMemory(reinterpret_cast<const char*>(data), size);
  return 0;
}
