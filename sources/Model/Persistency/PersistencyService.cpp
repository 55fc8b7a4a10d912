#include "Model/Persistency/PersistencyService.h"

#include "Model/Persistency/PersistencyDocument.h"
#include "Model/Persistency/Persistent.h"
#include "Foundation/NumberText.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

const char* kSaveFile = "project:mofusav.dat";


// Reads a whole file; false when it cannot be opened or read.
bool ReadFile(const std::string& path, std::vector<char>& data) {
  FileSystem* fs = FileSystem::GetInstance();
  FileHandle file(fs != nullptr ? fs->Open(path.c_str(), "r") : nullptr);
  if (!file) {
    return false;
  }
  file->Seek(0, 2);
  long size = file->Tell();
  file->Seek(0, 0);
  if (size < 0) {
    return false;
  }
  data.assign(static_cast<size_t>(size) + 1, '\0');
  size_t got = 0;
  while (got < static_cast<size_t>(size)) {
    int count = file->Read(data.data() + got, 1, static_cast<int>(size - got));
    if (count <= 0) {
      break;
    }
    got += count;
  }
  data.resize(got + 1);
  data[got] = '\0';
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return 0;
}

// A variable-length number: seven bits per byte, most significant group first, the top bit
// set on every byte but the last. False when the stream ends inside it or it exceeds 32 bits.
bool ReadNumber(const unsigned char*& p, const unsigned char* end, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 5; i++) {
    if (p >= end) {
      return false;
    }
    unsigned char byte = *p++;
    if (value > (UINT32_MAX >> 7)) {
      return false;
    }
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      return true;
    }
  }
  return false;
}

} // namespace

PersistencyDocument* PersistencyDocument::Of(tinyxml2::XMLNode* node) {
  return node != nullptr ? dynamic_cast<PersistencyDocument*>(node->GetDocument()) : nullptr;
}

PersistencyService::PersistencyService() : Service(kPersistencyServiceType) {}

std::string PersistencyService::SaveToString() {
  PersistencyDocument document;
  tinyxml2::XMLElement* root = document.NewElement("VELMORA");
  document.InsertEndChild(root);
  for (Node* node = Head(); node != nullptr; node = node->next) {
    static_cast<Persistent*>(node->item)->Save(root);
  }
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  // The printer's size counts its terminating zero.
  return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
}

Result PersistencyService::Save() { return Save(Path(kSaveFile)); }

Result PersistencyService::Save(const Path& target) {
  FileSystem* fs = FileSystem::GetInstance();
  std::string path = target.GetPath();
  std::string temporary = path + ".tmp";
  std::string text = SaveToString();

  FileHandle file(fs != nullptr ? fs->Open(temporary.c_str(), "w") : nullptr);
  if (!file) {
    Trace::Error("Could not write %s", temporary.c_str());
    return Result("Could not write " + temporary);
  }
  int written = file->Write(text.data(), 1, static_cast<int>(text.size()));
  I_File* raw = file.release();
  bool closed = raw->Close();
  delete raw;
  if (written != static_cast<int>(text.size()) || !closed) {
    fs->Delete(temporary.c_str());
    Trace::Error("Failed to write %s", temporary.c_str());
    return Result("Failed to write " + path + " (device full?)");
  }
  if (!fs->Rename(temporary.c_str(), path.c_str())) {
    fs->Delete(temporary.c_str());
    Trace::Error("Failed to replace %s", path.c_str());
    return Result("Failed to replace " + path);
  }
  return Result::NoError;
}

bool PersistencyService::Load() { return Load(Path(kSaveFile)); }

bool PersistencyService::Load(const Path& source) {
  std::vector<char> data;
  if (!ReadFile(source.GetPath(), data)) {
    return false;
  }
  return LoadFromMemory(data.data(), data.size() - 1);
}

bool PersistencyService::LoadFromMemory(const char* data, size_t size) {
  PersistencyDocument document;
  if (document.Parse(data, size) != tinyxml2::XML_SUCCESS) {
    // Not XML: try the compressed form.
    std::string plain;
    if (!Decompress(reinterpret_cast<const unsigned char*>(data), size, plain)) {
      Trace::Error("could not find master node");
      return false;
    }
    document.Clear();
    if (document.Parse(plain.data(), plain.size()) != tinyxml2::XML_SUCCESS) {
      Trace::Error("could not find master node");
      return false;
    }
  }
  return RestoreDocument(document);
}

bool PersistencyService::RestoreDocument(PersistencyDocument& document) {
  tinyxml2::XMLElement* root = document.FirstChildElement("VELMORA");
  if (root == nullptr) {
    Trace::Error("could not find master node");
    return false;
  }
  for (tinyxml2::XMLElement* section = root->FirstChildElement(); section != nullptr;
       section = section->NextSiblingElement()) {
    for (Node* node = Head(); node != nullptr; node = node->next) {
      if (static_cast<Persistent*>(node->item)->Restore(section)) {
        break;
      }
    }
  }
  return true;
}

bool PersistencyService::Decompress(const unsigned char* data, size_t size, std::string& output) {
  output.clear();
  if (size < 5) {
    Trace::Error("compressed save file is truncated");
    return false;
  }
  uint32_t length = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                    static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  if (length > kMaxDocumentSize) {
    Trace::Error("could not allocate space for %u bytes", length);
    return false;
  }
  output.reserve(length);
  const unsigned char* p = data + 4;
  const unsigned char* end = data + size;
  unsigned char marker = *p++;
  while (p < end) {
    unsigned char byte = *p++;
    if (byte != marker) {
      if (output.size() >= length) {
        Trace::Error("compressed save file decodes past its announced length");
        return false;
      }
      output.push_back(static_cast<char>(byte));
      continue;
    }
    if (p >= end) {
      Trace::Error("compressed save file is truncated");
      return false;
    }
    if (*p == 0) {
      p++;
      if (output.size() >= length) {
        Trace::Error("compressed save file decodes past its announced length");
        return false;
      }
      output.push_back(static_cast<char>(marker));
      continue;
    }
    uint32_t count = 0;
    uint32_t offset = 0;
    if (!ReadNumber(p, end, count) || !ReadNumber(p, end, offset)) {
      Trace::Error("compressed save file is truncated");
      return false;
    }
    if (offset == 0 || offset > output.size()) {
      Trace::Error("compressed save file refers before its start");
      return false;
    }
    if (count > length - output.size()) {
      Trace::Error("compressed save file decodes past its announced length");
      return false;
    }
    size_t from = output.size() - offset;
    for (uint32_t i = 0; i < count; i++) {
      output.push_back(output[from + i]);
    }
  }
  if (output.size() != length) {
    Trace::Error("compressed save file is truncated");
    return false;
  }
  return true;
}

void SaveBlock(tinyxml2::XMLElement* parent, const char* name, const unsigned char* data,
               size_t length) {
  tinyxml2::XMLDocument* document = parent->GetDocument();
  tinyxml2::XMLElement* element = document->NewElement(name);
  parent->InsertEndChild(element);
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t start = 0; start < length; start += 64) {
    size_t blockLength = length - start < 64 ? length - start : 64;
    const unsigned char* block = data + start;
    tinyxml2::XMLElement* child = document->NewElement("DATA");
    element->InsertEndChild(child);
    bool uniform = true;
    for (size_t i = 1; i < blockLength; i++) {
      if (block[i] != block[0]) {
        uniform = false;
        break;
      }
    }
    if (uniform) {
      child->SetAttribute("VALUE", static_cast<int>(block[0]));
      child->SetAttribute("LENGTH", static_cast<int>(blockLength));
      continue;
    }
    char text[129];
    for (size_t i = 0; i < blockLength; i++) {
      text[2 * i] = kHex[block[i] >> 4];
      text[2 * i + 1] = kHex[block[i] & 0x0F];
    }
    text[2 * blockLength] = '\0';
    child->SetText(text);
  }
}

int ReadHexId(const char* text) {
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  if (text == nullptr || text[0] == '\0' || text[1] == '\0' || text[2] != '\0') {
    return -1;
  }
  int high = digit(text[0]);
  int low = digit(text[1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

size_t RestoreBlock(tinyxml2::XMLElement* element, unsigned char* destination, size_t capacity) {
  size_t written = 0;
  bool overflow = false;
  for (tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const char* value = child->Attribute("VALUE");
    if (value != nullptr) {
      int byte = NumberText::ToInt(value);
      int count = NumberText::ToInt(child->Attribute("LENGTH"));
      if (count > 0 && static_cast<size_t>(count) > capacity - written) {
        overflow = true;
        count = static_cast<int>(capacity - written);
      }
      for (int i = 0; i < count; i++) {
        destination[written++] = static_cast<unsigned char>(byte & 0xFF);
      }
      continue;
    }
    const char* text = child->GetText();
    if (text == nullptr) {
      continue;
    }
    for (size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2) {
      if (written >= capacity) {
        overflow = true;
        break;
      }
      destination[written++] =
          static_cast<unsigned char>(HexDigit(text[i]) << 4 | HexDigit(text[i + 1]));
    }
  }
  if (overflow) {
    Trace::Error("%s holds more than its %zu bytes; the rest is ignored", element->Name(),
                 capacity);
  }
  return written;
}
