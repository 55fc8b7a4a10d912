/*
 * Writes the registered items into one XML document and reads such a document back, from plain
 * text or from a compressed form. Saving builds the whole text in memory, writes it to a temporary
 * file and renames that over the target. Loading passes through LoadFromMemory, which limits size
 * and node count, tries Decompress when the bytes do not parse, and hands the tree to
 * RestoreDocument, where the items claim its sections. SaveBlock and RestoreBlock are the two
 * halves of the text format for byte arrays inside a section.
 */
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


// Elements and attributes the parser would build from text, counted without parsing: every
// '<' that opens a tag other than a closing one, and every '='. Comments, declarations and
// an '=' inside text make it an upper bound, which is all a cap needs.
size_t CountNodes(const char* data, size_t size) {
  size_t count = 0;
  for (size_t i = 0; i < size; i++) {
    // The test for the last byte comes first, so that nothing past the end is read; a '<' there
    // counts as well. An element with one attribute and a separate closing tag counts 2: its
    // opening '<' and its '='.
    if ((data[i] == '<' && (i + 1 == size || data[i + 1] != '/')) || data[i] == '=') {
      count++;
    }
  }
  return count;
}

const std::string& TooManyNodes() {
  static const std::string text = "the save file holds more than " +
                                  std::to_string(PersistencyService::kMaxDocumentNodes) +
                                  " elements";
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A hexadecimal digit's value; -1 for any other character.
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
  return -1;
}

// A variable-length number: seven bits per byte, most significant group first, the top bit
// set on every byte but the last. False when the stream ends inside it or it exceeds 32 bits.
bool ReadNumber(const unsigned char*& p, const unsigned char* end, uint32_t& value) {
  // Each further byte moves what was read up by seven bits: 82 2C gives 2 * 128 + 44 = 300. On
  // success p stands just behind the number.
  value = 0;
  for (int i = 0; i < 5; i++) {
    if (p >= end) {
      return false;
    }
    unsigned char byte = *p++;
    // Tested before the shift, because above 0x1FFFFFF the shift would push set bits out of the 32
    // and the loss could no longer be seen.
    if (value > (UINT32_MAX >> 7)) {
      return false;
    }
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      return true;
    }
  }
  // The fifth byte still had its top bit set, so the number is longer than any 32-bit value needs.
  return false;
}

} // namespace

PersistencyDocument* PersistencyDocument::Of(tinyxml2::XMLNode* node) {
  // The cast is checked at run time, so an element of a plain XMLDocument gives null, as a null
  // node does; callers have to test for it.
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
  // The text is complete before any file is created, so building it never leaves a half-written
  // file behind.
  std::string text = SaveToString();

  // The temporary file is new and of a name nobody could guess: a file or a link left at a
  // fixed name beside the save file cannot redirect the writing elsewhere.
  std::string temporary;
  FileHandle file(fs != nullptr ? fs->CreateTemporary(path.c_str(), temporary) : nullptr);
  if (!file) {
    Trace::Error("Could not create a temporary file beside %s", path.c_str());
    return Result("Could not write " + path);
  }
  int written = file->Write(text.data(), 1, static_cast<int>(text.size()));
  // The file is taken out of its handle to be closed by hand: the result of Close is needed, since
  // buffered data may fail to reach the device only then. From here on the object must be deleted
  // explicitly.
  I_File* raw = file.release();
  bool closed = raw->Close();
  delete raw;
  if (written != static_cast<int>(text.size()) || !closed) {
    fs->Delete(temporary.c_str());
    Trace::Error("Failed to write %s", temporary.c_str());
    return Result("Failed to write " + path + " (device full?)");
  }
  // Until this rename the target has not been written to, so a failure above leaves the previous
  // save as it was. The temporary file is removed on either failure.
  if (!fs->Rename(temporary.c_str(), path.c_str())) {
    fs->Delete(temporary.c_str());
    Trace::Error("Failed to replace %s", path.c_str());
    return Result("Failed to replace " + path);
  }
  return Result::NoError;
}

bool PersistencyService::Load() { return Load(Path(kSaveFile)); }

bool PersistencyService::Load(const Path& source) {
  std::string reason;
  return Load(source, reason);
}

bool PersistencyService::Load(const Path& source, std::string& reason) {
  reason.clear();
  std::string data;
  std::string path = source.GetPath();
  if (!FileSystemService::ReadFile(path.c_str(), kMaxDocumentSize, data, &reason)) {
    // A missing file returns false with an empty reason, while a file that could not be read
    // returns false with a text. A caller can tell a project without a save from a failed load by
    // this.
    if (reason == kNoSuchFile) {
      reason.clear();
    } else {
      Trace::Error("Could not read %s: %s", path.c_str(), reason.c_str());
    }
    return false;
  }
  return LoadFromMemory(data.data(), data.size(), reason);
}

bool PersistencyService::LoadFromMemory(const char* data, size_t size) {
  std::string reason;
  return LoadFromMemory(data, size, reason);
}

bool PersistencyService::LoadFromMemory(const char* data, size_t size, std::string& reason) {
  reason.clear();
  auto refuse = [&](const std::string& why) {
    Trace::Error("Refusing the save file: %s", why.c_str());
    reason = why;
    return false;
  };
  // Load already gives this limit to ReadFile; the test here covers callers that bring their own
  // bytes.
  if (size > kMaxDocumentSize) {
    return refuse("the save file is larger than 16 MiB");
  }
  PersistencyDocument document;
  // Nothing is parsed before its nodes are counted: the parsed tree is what grows.
  bool plainTooLarge = CountNodes(data, size) > kMaxDocumentNodes;
  // With too many nodes Parse is not reached at all. That alone is no refusal yet, because
  // compressed bytes can happen to contain many '<' and '=' characters.
  if (plainTooLarge || document.Parse(data, size) != tinyxml2::XML_SUCCESS) {
    // Not XML (or not XML that may be parsed): try the compressed form.
    std::string plain;
    if (!Decompress(reinterpret_cast<const unsigned char*>(data), size, plain)) {
      // When the bytes are not a compressed save either, the node count is the more useful reason
      // to report.
      if (plainTooLarge) {
        return refuse(TooManyNodes());
      }
      Trace::Error("could not find master node");
      reason = "the save file is neither XML nor a valid compressed save";
      return false;
    }
    // The first count was of the compressed bytes and says nothing about the text they expand to,
    // so the limit is applied again before the second parse.
    if (CountNodes(plain.data(), plain.size()) > kMaxDocumentNodes) {
      return refuse(TooManyNodes());
    }
    document.Clear();
    if (document.Parse(plain.data(), plain.size()) != tinyxml2::XML_SUCCESS) {
      Trace::Error("could not find master node");
      reason = "the save file is not valid XML";
      return false;
    }
  }
  return RestoreDocument(document, reason);
}

bool PersistencyService::RestoreDocument(PersistencyDocument& document, std::string& reason) {
  tinyxml2::XMLElement* root = document.FirstChildElement("VELMORA");
  if (root == nullptr) {
    Trace::Error("could not find master node");
    reason = "the save file has no VELMORA element";
    return false;
  }
  // Sections are taken in file order, which matters because the project section sets the
  // document's version for those after it. Each is offered to the items in list order until one
  // returns true; a section that none accepts is passed over and does not make the load fail.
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
  // The shortest input is four bytes of decoded length, lowest byte first, and one marker byte.
  // The rest is a stream of plain bytes and marker sequences.
  if (size < 5) {
    Trace::Error("compressed save file is truncated");
    return false;
  }
  uint32_t length = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                    static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  // The length comes from the input, so it is limited before memory is reserved for it.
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
    // A marker followed by zero stands for the marker byte itself. A copy therefore cannot begin
    // with a zero byte in its count.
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
    // The offset counts back from the end of the output: 1 is the last byte written, and
    // output.size() is the first.
    if (offset == 0 || offset > output.size()) {
      Trace::Error("compressed save file refers before its start");
      return false;
    }
    // The output never exceeds length at this point, so the subtraction cannot wrap around. Adding
    // count to the size instead could overflow where size_t has 32 bits.
    if (count > length - output.size()) {
      Trace::Error("compressed save file decodes past its announced length");
      return false;
    }
    size_t from = output.size() - offset;
    // Copying goes byte by byte because the source may run into what this loop appends. With "ab"
    // written, a count of 4 and an offset of 2 give "ababab"; a block copy would read bytes not
    // yet there.
    for (uint32_t i = 0; i < count; i++) {
      output.push_back(output[from + i]);
    }
  }
  // Too much output was refused on the way, so a difference here means that the stream ended
  // early.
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
  // Data is cut into blocks of 64 bytes, the last one shorter: 150 bytes make blocks of 64, 64 and
  // 22. With a length of zero the element stays without children.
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
    // A block of one repeated byte is stored as value and length, both decimal. A last block of a
    // single byte takes this form too.
    if (uniform) {
      child->SetAttribute("VALUE", static_cast<int>(block[0]));
      child->SetAttribute("LENGTH", static_cast<int>(blockLength));
      continue;
    }
    // Room for 64 bytes at two digits each, and the terminating zero.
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
  // Exactly two characters are accepted, tested from the left so that reading stops at the
  // terminating zero. "1F" gives 31; "1f", "F" and "01F" give -1, as only capital letters count as
  // digits.
  if (text == nullptr || text[0] == '\0' || text[1] == '\0' || text[2] != '\0') {
    return -1;
  }
  int high = digit(text[0]);
  int low = digit(text[1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

size_t RestoreBlock(tinyxml2::XMLElement* element, unsigned char* destination, size_t capacity) {
  // First every hexadecimal block is checked, so that a refused element writes nothing.
  int index = 0;
  for (tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement(), index++) {
    // A child with a VALUE attribute is a repeated byte and has no digits to check; one without
    // text is skipped but still counts in index.
    const char* text = child->Attribute("VALUE") == nullptr ? child->GetText() : nullptr;
    if (text == nullptr) {
      continue;
    }
    size_t digits = 0;
    for (const char* c = text; *c != '\0'; c++) {
      if (IsBlank(*c)) {
        continue;
      }
      if (HexDigit(*c) < 0) {
        Trace::Error("Refusing %s: block %d holds '%c', which is not a hexadecimal digit",
                     element->Name(), index, *c);
        return 0;
      }
      digits++;
    }
    if (digits % 2 != 0) {
      Trace::Error("Refusing %s: block %d has an odd number of hexadecimal digits",
                   element->Name(), index);
      return 0;
    }
  }

  size_t written = 0;
  bool overflow = false;
  for (tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const char* value = child->Attribute("VALUE");
    if (value != nullptr) {
      int byte = NumberText::ToInt(value);
      int count = NumberText::ToInt(child->Attribute("LENGTH"));
      // The count is cut to the room left before the loop runs. Zero or a negative count writes
      // nothing.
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
    int high = -1;
    for (const char* c = text; *c != '\0'; c++) {
      if (IsBlank(*c)) {
        continue;
      }
      // The first digit of a pair waits in high until the second arrives, across blanks if need
      // be: "4 F" writes 0x4F. The check above made sure of an even number of digits, so no half
      // pair is left at the end of a block.
      if (high < 0) {
        high = HexDigit(*c);
        continue;
      }
      if (written >= capacity) {
        overflow = true;
        break;
      }
      destination[written++] = static_cast<unsigned char>(high << 4 | HexDigit(*c));
      high = -1;
    }
  }
  if (overflow) {
    Trace::Error("%s holds more than its %zu bytes; the rest is ignored", element->Name(),
                 capacity);
  }
  return written;
}
