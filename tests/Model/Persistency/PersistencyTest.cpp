/*
 * Exercises the save path from single blocks up to whole files: byte arrays become DATA children
 * and back, compressed streams are decoded, and the service saves and loads a project folder.
 * Small Section objects stand in for real model parts; constructing one is enough for the service
 * to save and restore it. The fixture gives each of its tests a new folder, points the "project"
 * alias at it and records the log, so a test can write a save file by hand, call the service and
 * inspect bytes, messages and remaining files. The logger, the file system and the alias are
 * process-wide, so code that replaces one has to put it back.
 */
#include "Model/Persistency/PersistencyDocument.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Persistency/Persistent.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <tinyxml2.h>
#include <vector>

namespace {

// Keeps a copy of each log line. Whoever installs one must put the previous logger back before it
// is destroyed, because the tracer is handed its address.
struct Capture : Trace::Logger {
  void AddLine(const char* line) override { lines.push_back(line); }
  bool Has(const std::string& text) const {
    for (auto& line : lines) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  std::vector<std::string> lines;
};

// A section holding one byte array and remembering the document version it saw.
struct Section : Persistent {
  // The constructor does no explicit registration; the tests rely on construction of the base
  // class to make the section known to the service.
  Section(const char* name, size_t size) : Persistent(name), bytes(size, 0) {}
  void SaveContent(tinyxml2::XMLElement* element) override {
    SaveBlock(element, "BYTES", bytes.data(), bytes.size());
    // The version goes on the section's own element, where RestoreContent finds it again and
    // passes it to the document.
    element->SetAttribute("VERSION", 42);
  }
  void RestoreContent(tinyxml2::XMLElement* element) override {
    restores++;
    PersistencyDocument* document = PersistencyDocument::Of(element);
    // Read before the section sets its own version, so this records what the sections restored
    // earlier left behind.
    versionSeen = document != nullptr ? document->GetVersion() : -1;
    if (document != nullptr && element->Attribute("VERSION") != nullptr) {
      // The document carries the version from one section to the next, in the order in which they
      // stand in the file.
      document->SetVersion(element->IntAttribute("VERSION"));
    }
    tinyxml2::XMLElement* block = element->FirstChildElement("BYTES");
    if (block != nullptr) {
      // Overwrites the old content first, so a byte that RestoreBlock skips shows up as 0xEE and
      // cannot pass as a value that was there before.
      std::fill(bytes.begin(), bytes.end(), 0xEE);
      restored = RestoreBlock(block, bytes.data(), bytes.size());
    }
  }
  std::vector<unsigned char> bytes;
  int restores = 0;
  // -2 means RestoreContent never ran; -1 means it ran but found no document for its element.
  int versionSeen = -2;
  size_t restored = 0;
};

struct PersistencyFixture : ::testing::Test {
  void SetUp() override {
    // The file system is installed once per process and kept, so later tests reuse it and
    // FailedSaves can put the same one back.
    if (FileSystem::GetInstance() == nullptr) {
      FileSystem::Install(new UnixFileSystem());
    }
    PersistencyService::GetInstance();
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/velmora-save-XXXXXX";
    folder = mkdtemp(pattern);
    // The service finds its save file through this alias, while the tests reach the same file
    // through the real path from SaveFile().
    Path::SetAlias("project", folder.c_str());
    previous = Trace::GetInstance()->SetLogger(&capture);
  }
  void TearDown() override {
    // Must happen while capture still exists; the fixture's members are destroyed after TearDown.
    Trace::GetInstance()->SetLogger(previous);
    // Write permission is given back first, since a read-only folder would stop rm from deleting
    // its entries.
    std::string command = "chmod -R u+w '" + folder + "'; rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string SaveFile() const { return folder + "/mofusav.dat"; }
  void Write(const std::string& content) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a following Load opens the file. Existing content is truncated.
    std::ofstream(SaveFile(), std::ios::binary) << content;
  }
  // A missing file gives an empty string, so comparisons with expected text fail instead of
  // crashing.
  std::string Read() const {
    std::ifstream in(SaveFile(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  PersistencyService& service() { return *PersistencyService::GetInstance(); }

  std::string folder;
  Capture capture;
  Trace::Logger* previous = nullptr;
};

// Encodes bytes under a scratch element and returns the element for inspection.
struct Encoded {
  // The XML document owns root and block; both pointers, and those returned by Children(), are
  // valid while this object lives.
  explicit Encoded(const std::vector<unsigned char>& bytes) {
    root = document.NewElement("ROOT");
    document.InsertEndChild(root);
    SaveBlock(root, "NOTES", bytes.data(), bytes.size());
    block = root->FirstChildElement("NOTES");
  }
  std::vector<tinyxml2::XMLElement*> Children() const {
    std::vector<tinyxml2::XMLElement*> children;
    for (auto* c = block->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
      children.push_back(c);
    }
    return children;
  }
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* root;
  tinyxml2::XMLElement* block;
};

TEST(SaveBlock, UniformBlocksAreShortAndOthersHex) {
  // 2048 bytes are cut into chunks of 64, giving 32 children. A chunk whose bytes are all equal is
  // stored as a VALUE and LENGTH pair without text.
  Encoded ff(std::vector<unsigned char>(2048, 0xFF));
  auto children = ff.Children();
  ASSERT_EQ(children.size(), 32u);
  for (auto* c : children) {
    EXPECT_STREQ(c->Name(), "DATA");
    EXPECT_EQ(c->IntAttribute("VALUE"), 255);
    EXPECT_EQ(c->IntAttribute("LENGTH"), 64);
    EXPECT_EQ(c->GetText(), nullptr);
  }

  // 4080 is 63 * 64 + 48, so there are 64 children and the last holds 48 bytes as 96 digits. The i
  // % 7 pattern keeps every chunk from being uniform.
  std::vector<unsigned char> mixed(4080);
  for (size_t i = 0; i < mixed.size(); i++) {
    mixed[i] = static_cast<unsigned char>(i % 7);
  }
  Encoded partial(mixed);
  children = partial.Children();
  ASSERT_EQ(children.size(), 64u);
  EXPECT_EQ(std::string(children[62]->GetText()).size(), 128u);
  EXPECT_EQ(std::string(children[63]->GetText()).size(), 96u);

  // One differing byte is enough to force the hexadecimal form: 00, 01 and 62 more zero bytes give
  // "0001" and 124 zeros.
  std::vector<unsigned char> one(64, 0);
  one[1] = 1;
  Encoded hex(one);
  EXPECT_EQ(std::string(hex.Children()[0]->GetText()), "0001" + std::string(124, '0'));

  Encoded zeros(std::vector<unsigned char>(32, 0));
  ASSERT_EQ(zeros.Children().size(), 1u);
  EXPECT_EQ(zeros.Children()[0]->IntAttribute("VALUE"), 0);
  EXPECT_EQ(zeros.Children()[0]->IntAttribute("LENGTH"), 32);

  // 65 bytes make a mixed chunk of 64 and a rest of one byte. That single byte is uniform by
  // itself, so it takes the short form with LENGTH 1.
  std::vector<unsigned char> tail(65, 0xAB);
  tail[0] = 1;
  Encoded single(tail);
  EXPECT_EQ(single.Children()[1]->IntAttribute("VALUE"), 0xAB);
  EXPECT_EQ(single.Children()[1]->IntAttribute("LENGTH"), 1);
}

TEST(RestoreBlock, MixesFormsAndStopsAtTheDestinationSize) {
  tinyxml2::XMLDocument document;
  document.Parse("<B><DATA VALUE='255' LENGTH='10'/><DATA>0102</DATA><DATA/>"
                 "<DATA>aB</DATA><OTHER>03</OTHER></B>");
  unsigned char destination[20];
  std::fill(std::begin(destination), std::end(destination), 0x55);
  // The total is 10 bytes from the run, 2 from "0102", none from the empty element, 1 from "aB"
  // and 1 from OTHER, which makes 14. The 0x55 fill shows that nothing is written after them.
  size_t written = RestoreBlock(document.FirstChildElement(), destination, 20);
  ASSERT_EQ(written, 14u);
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(destination[i], 0xFF);
  }
  EXPECT_EQ(destination[10], 0x01);
  EXPECT_EQ(destination[11], 0x02);
  EXPECT_EQ(destination[12], 0xAB) << "lower-case digits read like upper-case ones";
  EXPECT_EQ(destination[13], 0x03) << "children are not checked for their name";
  EXPECT_EQ(destination[14], 0x55);

  Capture capture;
  Trace::Logger* previous = Trace::GetInstance()->SetLogger(&capture);
  document.Parse("<B><DATA VALUE='1' LENGTH='3'/><DATA>02030405</DATA>"
                 "<DATA VALUE='9' LENGTH='99999999'/><DATA VALUE='9' LENGTH='-5'/></B>");
  // The array has one byte more than the size passed to RestoreBlock; 0x77 in the last place is a
  // guard against writing too far.
  unsigned char small[6] = {0, 0, 0, 0, 0, 0x77};
  EXPECT_EQ(RestoreBlock(document.FirstChildElement(), small, 5), 5u);
  Trace::GetInstance()->SetLogger(previous);
  // The run fills three of five places, so 02 and 03 fit while 04 and 05 are dropped. The runs
  // with a huge and a negative length that follow must not change this.
  EXPECT_EQ(small[3], 0x02);
  EXPECT_EQ(small[4], 0x03);
  EXPECT_EQ(small[5], 0x77);
  EXPECT_TRUE(capture.Has("[*ERROR*] B holds more than its 5 bytes"));
}

// Hexadecimal text is read without its whitespace, so a re-indented file restores the same
// bytes; a block that cannot be read as whole bytes refuses its element, which keeps what it
// held, since reading on would shift every later byte.
TEST(RestoreBlock, SkipsWhitespaceAndRefusesBlocksThatAreNotWholeHexadecimalBytes) {
  // Blocks are counted from 0 and checked one by one: "0" followed by "102" is refused although
  // the digits add up to an even number. In the last case a valid run precedes the bad block, so a
  // restore that wrote as it read would already have changed the destination.
  struct {
    const char* blocks;
    std::vector<unsigned char> expected; // empty: refused
    const char* error;
  } cases[] = {
      {"<DATA>0102</DATA><DATA>0304</DATA>", {1, 2, 3, 4}, nullptr},
      {"<DATA>\n    01 02\t03\r\n    04\n  </DATA>", {1, 2, 3, 4}, nullptr},
      {"<DATA>0</DATA><DATA>102</DATA>", {}, "Refusing NOTES: block 0 has an odd number"},
      {"<DATA>01</DATA><DATA>020</DATA>", {}, "Refusing NOTES: block 1 has an odd number"},
      {"<DATA>01</DATA><DATA>0G</DATA>", {}, "Refusing NOTES: block 1 holds 'G'"},
      {"<DATA>01-2</DATA>", {}, "Refusing NOTES: block 0 holds '-'"},
      {"<DATA VALUE='7' LENGTH='2'/><DATA>0x01</DATA>", {}, "holds 'x'"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.blocks);
    PersistencyDocument document;
    ASSERT_EQ(document.Parse((std::string("<NOTES>") + c.blocks + "</NOTES>").c_str()),
              tinyxml2::XML_SUCCESS);
    // 0xEE appears in none of the inputs, so an untouched destination can be told from a partly
    // written one.
    std::vector<unsigned char> destination(4, 0xEE);
    Capture capture;
    Trace::Logger* previous = Trace::GetInstance()->SetLogger(&capture);
    size_t written = RestoreBlock(document.FirstChildElement(), destination.data(), 4);
    Trace::GetInstance()->SetLogger(previous);
    if (c.error == nullptr) {
      EXPECT_EQ(written, c.expected.size());
      EXPECT_EQ(destination, c.expected);
      // Skipped whitespace is normal input and must not cause a log line.
      EXPECT_TRUE(capture.lines.empty());
    } else {
      EXPECT_EQ(written, 0u);
      EXPECT_EQ(destination, std::vector<unsigned char>(4, 0xEE)) << "a refused element writes nothing";
      EXPECT_TRUE(capture.Has(c.error)) << (capture.lines.empty() ? "" : capture.lines[0]);
    }
  }
}

// Builds a compressed file: the unpacked length in four bytes, lowest first, then the stream. A
// length of 5 becomes 05 00 00 00.
std::string Compressed(uint32_t length, const std::vector<unsigned char>& stream) {
  std::string data;
  for (int i = 0; i < 4; i++) {
    data += static_cast<char>((length >> (8 * i)) & 0xFF);
  }
  data.append(stream.begin(), stream.end());
  return data;
}

bool Decode(const std::string& data, std::string& out) {
  return PersistencyService::Decompress(reinterpret_cast<const unsigned char*>(data.data()),
                                        data.size(), out);
}

TEST(Decompress, BackReferencesMayOverlapTheirOutput) {
  std::string out;
  // The first stream byte names the marker, here 0x7E. A and B are literals, then the marker,
  // length 3 and offset 2 copy A, B and the A just written, giving ABABA. Copying must go byte by
  // byte, since the source runs into its own output.
  ASSERT_TRUE(Decode(Compressed(5, {0x7E, 0x41, 0x42, 0x7E, 0x03, 0x02}), out));
  EXPECT_EQ(out, "ABABA");
  // A marker followed by 0 stands for the marker byte itself, which is how "~" gets into the text.
  ASSERT_TRUE(Decode(Compressed(3, {0x7E, 0x7E, 0x00, 0x41, 0x7E, 0x00}), out));
  EXPECT_EQ(out, "~A~");
  // Multi-byte numbers: length 130 = 0x81 0x02, offset 1.
  ASSERT_TRUE(Decode(Compressed(131, {0x7E, 0x5A, 0x7E, 0x81, 0x02, 0x01}), out));
  // Each number byte carries 7 bits, highest group first, and a set top bit says that more follow:
  // 1 * 128 + 2 = 130. With the literal Z that makes 131.
  EXPECT_EQ(out, std::string(131, 'Z'));
  // The literal A already fills the announced length of 1, so a reference for one more byte has to
  // fail.
  ASSERT_TRUE(Decode(Compressed(1, {0x7E, 0x41, 0x7E, 0x01, 0x01}), out) == false);
}

TEST(Decompress, RejectsDamagedStreams) {
  Capture capture;
  Trace::Logger* previous = Trace::GetInstance()->SetLogger(&capture);
  // Each stream breaks one rule. In the first, one byte has been output but the offset reaches
  // back two; 0x01000001 is 16777217, one more than 16 MiB; the last holds three bytes where the
  // length needs four, and gives its size explicitly because it contains zero bytes.
  struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"reference before the start", Compressed(4, {0x7E, 0x41, 0x7E, 0x03, 0x02})},
      {"zero offset", Compressed(4, {0x7E, 0x41, 0x7E, 0x03, 0x00})},
      {"past the announced length", Compressed(3, {0x7E, 0x41, 0x42, 0x43, 0x44})},
      {"reference past the announced length", Compressed(4, {0x7E, 0x41, 0x7E, 0x09, 0x01})},
      {"over 16 MiB", Compressed(0x01000001, {0x7E, 0x41})},
      {"marker at the end", Compressed(2, {0x7E, 0x41, 0x7E})},
      {"number cut short", Compressed(9, {0x7E, 0x41, 0x7E, 0x85})},
      {"endless number", Compressed(9, {0x7E, 0x41, 0x7E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x01})},
      {"shorter than announced", Compressed(10, {0x7E, 0x41, 0x42})},
      {"header only", std::string("\x05\x00\x00", 3)},
  };
  for (auto& c : cases) {
    std::string out;
    EXPECT_FALSE(Decode(c.data, out)) << c.what;
  }
  Trace::GetInstance()->SetLogger(previous);
  EXPECT_TRUE(capture.Has("could not allocate space for 16777217 bytes"));
}

TEST_F(PersistencyFixture, SavesSectionsInRegistrationOrderAndRestoresInAnyOrder) {
  Section first("FIRST", 100), second("SECOND", 3);
  // The first 64 bytes are equal and the other 36 differ, so one section goes through both the
  // short and the hexadecimal form.
  for (size_t i = 0; i < first.bytes.size(); i++) {
    first.bytes[i] = static_cast<unsigned char>(i < 64 ? 9 : i);
  }
  second.bytes = {1, 2, 3};
  ASSERT_TRUE(service().Save().Succeeded());
  std::string saved = Read();
  // rfind with position 0 can match at the very start and nowhere else, so this is a "starts with"
  // test.
  EXPECT_EQ(saved.rfind("<VELMORA>", 0), 0u) << "no XML declaration before the root";
  EXPECT_LT(saved.find("<FIRST"), saved.find("<SECOND"));

  // Another order, an unclaimed section and an extra top-level element still load.
  size_t a = saved.find("<FIRST"), b = saved.find("<SECOND");
  // 8 and 9 are the lengths of the closing tags, so the cut pieces include them.
  size_t aEnd = saved.find("</FIRST>") + 8, bEnd = saved.find("</SECOND>") + 9;
  std::string reordered = "<OTHER/>\n<VELMORA><UNKNOWN><DATA>00</DATA></UNKNOWN>" +
                          saved.substr(b, bEnd - b) + saved.substr(a, aEnd - a) + "</VELMORA>";
  Write(reordered);
  // Copied before the section is cleared, so the comparison below can succeed only if the bytes
  // came from the file.
  std::vector<unsigned char> expected = first.bytes;
  std::fill(first.bytes.begin(), first.bytes.end(), 0);
  ASSERT_TRUE(service().Load());
  EXPECT_EQ(first.bytes, expected);
  // This section was not cleared here, but its RestoreContent fills the array with 0xEE before
  // reading, so the old values cannot make the check pass.
  EXPECT_EQ(second.bytes, (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(first.restores, 1);
  // SECOND came first and set the version that FIRST then saw.
  EXPECT_EQ(second.versionSeen, 0);
  EXPECT_EQ(first.versionSeen, 42);
}

TEST_F(PersistencyFixture, LoadReportsMissingUnreadableAndRootlessFiles) {
  Section only("ONLY", 4);
  EXPECT_FALSE(service().Load());
  EXPECT_TRUE(capture.lines.empty()) << "a missing save file is no error";

  Write("<NOTVELMORA/>");
  EXPECT_FALSE(service().Load());
  EXPECT_TRUE(capture.Has("[*ERROR*] could not find master node"));

  Write("garbage that is neither XML nor compressed");
  // Drops the message about the master node, which would otherwise satisfy the check that this
  // load logs something.
  capture.lines.clear();
  EXPECT_FALSE(service().Load());
  EXPECT_FALSE(capture.lines.empty());
  EXPECT_EQ(only.restores, 0);
}

TEST_F(PersistencyFixture, LoadsTheCompressedForm) {
  Section only("ONLY", 2);
  std::string plain = "<VELMORA><ONLY><BYTES><DATA>ABAB</DATA></BYTES></ONLY></VELMORA>";
  // 0x01 is chosen as marker because it does not occur in the XML text, so the text can follow as
  // plain literals without escapes.
  std::vector<unsigned char> stream = {0x01};
  stream.insert(stream.end(), plain.begin(), plain.end());
  Write(Compressed(static_cast<uint32_t>(plain.size()), stream));
  ASSERT_TRUE(service().Load());
  EXPECT_EQ(only.bytes, (std::vector<unsigned char>{0xAB, 0xAB}));
}

// A file system whose files accept every write but fail to reach the device, as a full
// memory card does.
struct FullDevice : UnixFileSystem {
  // Wraps a real file and owns it. Reads and writes go through, and the failure appears at Close,
  // so a save that ignores the result of Close would report success.
  struct FailingFile : I_File {
    explicit FailingFile(I_File* inner) : inner(inner) {}
    int Read(void* b, int s, int c) override { return inner->Read(b, s, c); }
    int Write(const void* b, int s, int c) override { return inner->Write(b, s, c); }
    void Printf(const char*, ...) override {}
    void Seek(long o, int w) override { inner->Seek(o, w); }
    long Tell() override { return inner->Tell(); }
    bool Close() override {
      // The real file is still closed, so no descriptor leaks; just the result is replaced.
      inner->Close();
      return false;
    }
    std::unique_ptr<I_File> inner;
  };
  I_File* Open(const char* path, const char* mode, std::string* reason) override {
    I_File* file = UnixFileSystem::Open(path, mode, reason);
    // Files opened for reading stay as they are, and a failed open stays null.
    return file != nullptr && mode[0] == 'w' ? new FailingFile(file) : file;
  }
  I_File* CreateTemporary(const char* path, std::string& name) override {
    // Plays a folder in which no temporary file can be created: null and an empty name.
    if (!creates) {
      name.clear();
      return nullptr;
    }
    I_File* file = UnixFileSystem::CreateTemporary(path, name);
    return file != nullptr ? new FailingFile(file) : nullptr;
  }
  bool creates = true;
};

// Names in the folder other than the save file itself: a failed save leaves none behind.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<I_Dir> dir(FileSystem::GetInstance()->OpenDir(folder.c_str()));
  dir->GetContent("*");
  for (auto* node = dir->Head(); node != nullptr; node = node->next) {
    std::string name = node->item->GetName();
    if (name != "." && name != ".." && name != "mofusav.dat") {
      names.push_back(name);
    }
  }
  return names;
}

// Files that would take the machine's memory: refused with the cap they break before the
// document is built, whether plain or compressed.
TEST_F(PersistencyFixture, OversizedAndBombSaveFilesAreRefusedBeforeTheyAreParsed) {
  Section only("ONLY", 4);
  auto repeat = [](const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; i++) {
      out += text;
    }
    return out;
  };
  // A compressed stream of prefix, one unit, and one back reference repeating the unit up to
  // length bytes: a few dozen bytes on disk.
  auto bomb = [](const std::string& prefix, const std::string& unit, uint32_t length) {
    std::vector<unsigned char> stream = {0x7E};
    stream.insert(stream.end(), prefix.begin(), prefix.end());
    stream.insert(stream.end(), unit.begin(), unit.end());
    uint32_t count = length - static_cast<uint32_t>(prefix.size() + unit.size());
    std::vector<unsigned char> number;
    // Splits the count into 7-bit groups, highest first. For 16 MiB the literals take 15 + 4
    // bytes, leaving 16777197, which gives 07 7F 7F 6D.
    for (uint32_t v = count; ; v >>= 7) {
      number.insert(number.begin(), static_cast<unsigned char>(v & 0x7F));
      if (v < 0x80) {
        break;
      }
    }
    // Marks every byte but the last as continued, so the example becomes 87 FF FF 6D.
    for (size_t i = 0; i + 1 < number.size(); i++) {
      number[i] |= 0x80;
    }
    stream.push_back(0x7E);
    stream.insert(stream.end(), number.begin(), number.end());
    stream.push_back(static_cast<unsigned char>(unit.size()));
    return Compressed(length, stream);
  };
  const std::string open = "<VELMORA><ONLY>";
  // Several caps are involved. Attributes count towards the element cap; the 16 MiB bomb stays
  // exactly within the unpacking limit but would yield over four million elements; the 64 MiB one
  // already fails at unpacking.
  struct {
    const char* what;
    std::string file;
    const char* reason; // empty: loads
  } cases[] = {
      {"a plain file one byte over 16 MiB", std::string(16 * 1024 * 1024 + 1, ' '),
       "larger than 16777216 bytes"},
      {"300 000 empty elements", open + repeat("<a/>", 300000) + "</ONLY></VELMORA>",
       "holds more than 250000 elements"},
      {"300 000 attributes", open + "<a" + repeat(" b=''", 300000) + "/></ONLY></VELMORA>",
       "holds more than 250000 elements"},
      {"a compressed bomb of elements", bomb(open, "<a/>", 16 * 1024 * 1024),
       "holds more than 250000 elements"},
      {"a compressed bomb announcing 64 MiB", bomb(open, "<a/>", 64 * 1024 * 1024),
       "neither XML nor a valid compressed save"},
      {"200 000 elements, within the caps",
       open + repeat("<a/>", 200000) + "</ONLY></VELMORA>", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.file);
    std::string reason;
    bool loaded = service().Load(Path(SaveFile()), reason);
    if (*c.reason == '\0') {
      EXPECT_TRUE(loaded) << reason;
    } else {
      EXPECT_FALSE(loaded);
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
  }
  // The last case alone may reach the section; a higher count would mean that a refused file had
  // been partly restored.
  EXPECT_EQ(only.restores, 1);
}

TEST_F(PersistencyFixture, FailedSavesKeepThePreviousFileAndLeaveNothingBehind) {
  Section only("ONLY", 4);
  FileSystem* real = FileSystem::GetInstance();
  FullDevice full;
  struct {
    const char* what;
    bool creates;
  } cases[] = {
      {"no temporary file can be made", false},
      {"the data does not reach the device", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("previous save");
    full.creates = c.creates;
    FileSystem::Install(&full);
    Result result = service().Save();
    // Put back right after the save and before any check, because full is a local object and the
    // checks below read the folder through the real file system.
    FileSystem::Install(real);
    EXPECT_TRUE(result.Failed());
    EXPECT_NE(result.GetDescription().find("mofusav.dat"), std::string::npos);
    // Opening the save file for writing would have truncated it, so the old text shows that it was
    // not touched before the new data was complete.
    EXPECT_EQ(Read(), "previous save");
    EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
  }
  // The same section now saves, so the failures came from the device and left nothing that blocks
  // a later attempt.
  ASSERT_TRUE(service().Save().Succeeded());
  EXPECT_NE(Read().find("<ONLY"), std::string::npos);
  EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
}

// A real full file system: a small tmpfs, filled up, under the project folder. Mounting needs
// root; elsewhere the test is skipped and says so.
TEST_F(PersistencyFixture, ASaveOntoAFullFileSystemFailsAndKeepsThePreviousFile) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "mounting a small tmpfs for a full file system needs root";
  }
  std::string mount = folder + "/card";
  ASSERT_EQ(mkdir(mount.c_str(), 0700), 0);
  std::string command = "mount -t tmpfs -o size=64k tmpfs '" + mount + "' 2>/dev/null";
  if (system(command.c_str()) != 0) {
    GTEST_SKIP() << "could not mount a tmpfs (no mount permission in this environment)";
  }
  // Unmounted however the test ends.
  struct Unmount {
    ~Unmount() {
      std::string command = "umount '" + path + "'";
      EXPECT_EQ(system(command.c_str()), 0);
    }
    std::string path;
  } unmount{mount};
  Path::SetAlias("project", mount.c_str());
  {
    // 48 KiB written as hexadecimal needs 98304 digits, more than the whole 64 KiB mount.
    // Neighbouring bytes differ because of the step of 37, so no chunk shrinks to the short form.
    // The inner block also closes the files below before the unmount, which would fail on a busy
    // mount.
    Section large("LARGE", 48 * 1024);
    for (size_t i = 0; i < large.bytes.size(); i++) {
      large.bytes[i] = static_cast<unsigned char>(i * 37 + i / 256);
    }
    std::ofstream(mount + "/mofusav.dat") << "previous save";
    // Fill what is left, whatever the tmpfs's own overhead.
    std::ofstream filler(mount + "/filler", std::ios::binary);
    std::string block(1024, 'f');
    // The work is in the condition: it stops at the first failed write, or after 64 KiB, the size
    // of the mount.
    for (int i = 0; i < 64 && filler.write(block.data(), block.size()); i++) {
    }
    // Pushes out what the stream still buffers, so the space is taken before the save starts.
    filler.close();
    Result result = service().Save();
    EXPECT_TRUE(result.Failed());
    std::ifstream in(mount + "/mofusav.dat");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "previous save");
    std::vector<std::string> left = Leftovers(mount);
    EXPECT_EQ(left, std::vector<std::string>{"filler"}) << "the temporary file is removed";
  }
  Path::SetAlias("project", folder.c_str());
}

// Whatever waits at the names a save might write first - a file, a link to a file outside
// the project, a dangling link, a folder - is neither followed nor written through.
TEST_F(PersistencyFixture, TheTemporaryFileIsNewAndNoLinkIsFollowed) {
  Section only("ONLY", 4);
  // Lies beside the project folder and not in it, so TearDown does not delete it and the test has
  // to.
  std::string outside = folder + "-outside";
  std::ofstream(outside) << "not yours";
  std::string tmp = SaveFile() + ".tmp";
  struct {
    const char* what;
    std::function<void()> place;
  } cases[] = {
      {"a file", [&] { std::ofstream(tmp) << "left over"; }},
      {"a link to a file outside", [&] { ASSERT_EQ(symlink(outside.c_str(), tmp.c_str()), 0); }},
      {"a dangling link",
       [&] { ASSERT_EQ(symlink((folder + "/nowhere").c_str(), tmp.c_str()), 0); }},
      {"a folder", [&] { ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case placed. rm removes a link itself and not its target, so the
    // outside file survives.
    std::string command = "rm -rf '" + tmp + "' '" + folder + "/nowhere'";
    ASSERT_EQ(system(command.c_str()), 0);
    c.place();
    Write("previous save");
    ASSERT_TRUE(service().Save().Succeeded());
    EXPECT_NE(Read().find("<ONLY"), std::string::npos);
    std::ifstream in(outside);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "not yours");
    // Exactly the placed object remains: the save used another name, removed its own temporary
    // file and did not delete what it found.
    EXPECT_EQ(Leftovers(folder), std::vector<std::string>{"mofusav.dat.tmp"});
    struct stat info;
    EXPECT_EQ(lstat((folder + "/nowhere").c_str(), &info), -1) << "the dangling link's target was made";
  }
  std::remove(outside.c_str());

  // The save file itself as a link: the link is replaced, its target left alone.
  std::string command = "rm -rf '" + tmp + "'";
  ASSERT_EQ(system(command.c_str()), 0);
  // The loop left a regular save file here, and symlink fails when the name already exists.
  std::remove(SaveFile().c_str());
  std::ofstream(outside) << "not yours";
  ASSERT_EQ(symlink(outside.c_str(), SaveFile().c_str()), 0);
  ASSERT_TRUE(service().Save().Succeeded());
  struct stat info;
  // lstat looks at the name itself. stat would follow a link and report the regular file behind
  // it, so it could not tell whether the link was replaced.
  ASSERT_EQ(lstat(SaveFile().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  std::ifstream in(outside);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "not yours");
  std::remove(outside.c_str());
}

} // namespace
