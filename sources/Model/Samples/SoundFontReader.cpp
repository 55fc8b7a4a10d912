// SoundFont 2 bank reading. Main thread.
#include "Model/Samples/SoundFontReader.h"

#include "System/Console/Trace.h"
#include "System/FileSystem/FileSystem.h"
#include "System/System.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Low byte first whatever the host's order: the bytes 0x34 0x12 give 0x1234. Reading byte by byte
// also lets a field start at an odd position in a record.
uint16_t LE16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t LE32(const unsigned char* bytes) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Looks at the byte of the value 1 that is stored first: 0 there means the high byte leads.
bool HostIsBigEndian() {
  const uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 0;
}

// A 20-byte name of the file, which need not end in a NUL.
void CopyName(char (&name)[kSoundFontNameSize], const unsigned char* bytes) {
  // All 20 bytes are taken as they stand: a short name ends at its own NUL, a name that fills the
  // field at the one added here.
  std::memcpy(name, bytes, kSoundFontNameSize - 1);
  name[kSoundFontNameSize - 1] = '\0';
}

// A chunk id as text for a message; bytes that are not printable show as '?'.
std::string IdText(const char* id) {
  std::string text(id, 4);
  for (char& c : text) {
    // Bytes from 0x80 up are caught whether char is signed or not: they are then either negative,
    // below 0x20, or above 0x7E.
    if (c < 0x20 || c > 0x7E) {
      c = '?';
    }
  }
  return text;
}

} // namespace

// The size is found by seeking to the end, and ReadAt holds every read against it. If the position
// cannot be told it counts as 0, so Parse fails at its first read and refuses the file.
SoundFontReader::SoundFontReader(I_File& file) : file_(file) {
  file_.Seek(0, 2);
  fileSize_ = file_.Tell();
  if (fileSize_ < 0) {
    fileSize_ = 0;
  }
}

// Reads exactly size bytes at an absolute position or returns false; on failure part of the buffer
// may already be written. Each call seeks for itself, so callers need not care where the last read
// ended. A size of 0 inside the file succeeds.
bool SoundFontReader::ReadAt(int64_t position, void* into, int64_t size) {
  if (position < 0 || size < 0 || position + size > fileSize_) {
    return false;
  }
  file_.Seek(static_cast<long>(position), 0);
  unsigned char* bytes = static_cast<unsigned char*>(into);
  int64_t got = 0;
  // A read may give fewer bytes than asked, so it is repeated until all are there; nothing read
  // means failure. One request is held to 2^30 bytes because the count is passed as an int.
  while (got < size) {
    const int64_t want = size - got;
    const int count =
        file_.Read(bytes + got, 1, static_cast<int>(want < (1 << 30) ? want : (1 << 30)));
    if (count <= 0) {
      return false;
    }
    got += count;
  }
  return true;
}

// Walks the chunks lying side by side in begin to end and appends them to chunks, without going
// into nested lists: Parse calls it again for those. Only headers and list types are read, so
// large bodies cost nothing here. where names the enclosing chunk in messages.
bool SoundFontReader::List(int64_t begin, int64_t end, const char* where,
                           std::vector<Chunk>& chunks, std::string& reason) {
  int64_t position = begin;
  // Fewer bytes than a chunk header at the end of a list hold no chunk and are left alone.
  while (position + 8 <= end) {
    unsigned char header[12];
    if (!ReadAt(position, header, 8)) {
      reason = std::string("a chunk header of the ") + where + " is cut short";
      return false;
    }
    Chunk chunk;
    std::memcpy(chunk.id, header, 4);
    chunk.id[4] = '\0';
    // Four blanks stand for the type of a chunk that is not a LIST, so the field is always
    // terminated text.
    std::memcpy(chunk.type, "    ", 5);
    chunk.size = LE32(header + 4);
    chunk.body = position + 8;
    // The sum is made in 64 bits, so a size near 4 GB cannot wrap round and pass. With a body at
    // 20 and an end at 100, a size of 80 fits and 81 is refused.
    if (chunk.body + static_cast<int64_t>(chunk.size) > end) {
      reason = "chunk \"" + IdText(chunk.id) + "\" runs past the end of the " + where;
      return false;
    }
    if (std::memcmp(chunk.id, "LIST", 4) == 0) {
      // The list type is the first four bytes of the body. Refusing a smaller body also lets Parse
      // start four bytes into a list without passing its end.
      if (chunk.size < 4 || !ReadAt(chunk.body, header + 8, 4)) {
        reason = std::string("a LIST chunk of the ") + where + " has no list type";
        return false;
      }
      std::memcpy(chunk.type, header + 8, 4);
      chunk.type[4] = '\0';
    }
    chunks.push_back(chunk);
    // A body of odd size is followed by a pad byte.
    position = chunk.body + chunk.size + (chunk.size & 1);
  }
  return true;
}

// Gives the whole chunk as raw bytes, for Parse to decode field by field. The size must divide
// evenly: 76 bytes are two 38-byte records, 80 are refused. An empty chunk passes and gives no
// records.
bool SoundFontReader::ReadRecords(const Chunk& chunk, int recordSize,
                                  std::vector<unsigned char>& bytes, std::string& reason) {
  if (chunk.size % recordSize != 0) {
    char text[128];
    std::snprintf(text, sizeof(text), "the %s chunk is not a whole number of %d-byte records",
                  chunk.id, recordSize);
    reason = text;
    return false;
  }
  bytes.resize(chunk.size);
  if (!ReadAt(chunk.body, bytes.data(), chunk.size)) {
    reason = std::string("the ") + chunk.id + " chunk is cut short";
    return false;
  }
  return true;
}

// Works from the outside in: the RIFF header, the three lists, the version, the place of the
// frames, then the nine record chunks, which are decoded into the bank. It stops at the first
// failure with the reason set and the bank partly filled, so the caller must discard a refused
// bank. No frames are read here; ReadSamples does that afterwards.
bool SoundFontReader::Parse(SoundFontBank& bank, std::string& reason) {
  unsigned char header[12];
  if (!ReadAt(0, header, 12) || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "sfbk", 4) != 0) {
    reason = "not a SoundFont bank (no RIFF sfbk header)";
    return false;
  }
  // The stored size leaves out the id and the size field, hence the 8: a stored 992 ends at 1000.
  // Bytes after that end are ignored.
  const int64_t riffEnd = 8 + static_cast<int64_t>(LE32(header + 4));
  if (riffEnd > fileSize_) {
    reason = "the RIFF chunk runs past the end of the file";
    return false;
  }
  std::vector<Chunk> top;
  // The chunks start at 12, after the id, the size and the "sfbk" form type.
  if (!List(12, riffEnd, "RIFF chunk", top, reason)) {
    return false;
  }
  // The first list of each kind counts.
  const Chunk* lists[3] = {nullptr, nullptr, nullptr};
  const char* listNames[3] = {"INFO", "sdta", "pdta"};
  // lists points into top, so top must not grow or move from here on.
  for (const Chunk& chunk : top) {
    for (int i = 0; i < 3; i++) {
      if (lists[i] == nullptr && std::memcmp(chunk.id, "LIST", 4) == 0 &&
          std::memcmp(chunk.type, listNames[i], 4) == 0) {
        lists[i] = &chunk;
      }
    }
  }
  for (int i = 0; i < 3; i++) {
    if (lists[i] == nullptr) {
      reason = std::string("no ") + listNames[i] + " list";
      return false;
    }
  }
  auto find = [](const std::vector<Chunk>& chunks, const char* id) -> const Chunk* {
    for (const Chunk& chunk : chunks) {
      if (std::memcmp(chunk.id, id, 4) == 0) {
        return &chunk;
      }
    }
    return nullptr;
  };
  // A list's chunks begin after its four-byte type, while its size counts that type, so the end is
  // taken from the body.
  auto listOf = [&](const Chunk& list, const char* where, std::vector<Chunk>& chunks) {
    return List(list.body + 4, list.body + list.size, where, chunks, reason);
  };

  std::vector<Chunk> info;
  if (!listOf(*lists[0], "INFO list", info)) {
    return false;
  }
  const Chunk* ifil = find(info, "ifil");
  unsigned char version[4];
  if (ifil == nullptr || ifil->size < 4 || !ReadAt(ifil->body, version, 4)) {
    reason = "no ifil version chunk";
    return false;
  }
  // The bytes 02 00 04 00 are major 2, minor 4, shown in a message as 2.04. The version is checked
  // before the other lists are opened, so a bank of another version is refused for that reason and
  // not for some difference in its records.
  bank.versionMajor = LE16(version);
  bank.versionMinor = LE16(version + 2);
  if (bank.versionMajor != 2) {
    char text[128];
    if (bank.versionMajor == 3) {
      std::snprintf(text, sizeof(text),
                    "an SF3 (compressed) bank, version 3.%02u: only "
                    "SoundFont 2 banks are read",
                    bank.versionMinor);
    } else {
      std::snprintf(text, sizeof(text), "version %u.%02u: only SoundFont 2 banks are read",
                    bank.versionMajor, bank.versionMinor);
    }
    reason = text;
    return false;
  }

  std::vector<Chunk> sdta;
  if (!listOf(*lists[1], "sdta list", sdta)) {
    return false;
  }
  const Chunk* smpl = find(sdta, "smpl");
  if (smpl == nullptr) {
    reason = "no smpl chunk";
    return false;
  }
  // Only the position and size are kept; a sample's start is counted in words from this offset.
  bank.sampleDataOffset = smpl->body;
  bank.sampleDataSize = smpl->size;

  std::vector<Chunk> pdta;
  if (!listOf(*lists[2], "pdta list", pdta)) {
    return false;
  }
  // The index ties four things together: the name, the record size, the raw bytes and the numbers
  // passed to count, bags, modulators and generators below. A change in the order must be made in
  // all of them. All nine chunks must be present.
  const char* recordNames[9] = {"phdr", "pbag", "pmod", "pgen", "inst",
                                "ibag", "imod", "igen", "shdr"};
  const int recordSizes[9] = {kPresetHeaderBytes,     kBagBytes, kModulatorBytes, kGeneratorBytes,
                              kInstrumentHeaderBytes, kBagBytes, kModulatorBytes, kGeneratorBytes,
                              kSampleHeaderBytes};
  std::vector<unsigned char> bytes[9];
  for (int i = 0; i < 9; i++) {
    const Chunk* chunk = find(pdta, recordNames[i]);
    if (chunk == nullptr) {
      reason = std::string("no ") + recordNames[i] + " chunk";
      return false;
    }
    if (!ReadRecords(*chunk, recordSizes[i], bytes[i], reason)) {
      return false;
    }
  }

  // The division leaves no rest, since ReadRecords has refused uneven sizes. The terminal record
  // of each list is counted and stored too.
  auto count = [&](int i) { return bytes[i].size() / static_cast<size_t>(recordSizes[i]); };
  bank.presets.resize(count(0));
  for (size_t r = 0; r < bank.presets.size(); r++) {
    const unsigned char* at = bytes[0].data() + r * kPresetHeaderBytes;
    SoundFontPresetHeader& preset = bank.presets[r];
    CopyName(preset.name, at);
    preset.program = LE16(at + 20);
    preset.bank = LE16(at + 22);
    preset.bagIndex = LE16(at + 24);
    preset.library = LE32(at + 26);
    preset.genre = LE32(at + 30);
    preset.morphology = LE32(at + 34);
  }
  auto bags = [&](int i, std::vector<SoundFontBag>& out) {
    out.resize(count(i));
    for (size_t r = 0; r < out.size(); r++) {
      const unsigned char* at = bytes[i].data() + r * kBagBytes;
      out[r] = SoundFontBag{LE16(at), LE16(at + 2)};
    }
  };
  auto modulators = [&](int i, std::vector<SoundFontModulator>& out) {
    out.resize(count(i));
    for (size_t r = 0; r < out.size(); r++) {
      const unsigned char* at = bytes[i].data() + r * kModulatorBytes;
      out[r] = SoundFontModulator{LE16(at), LE16(at + 2), static_cast<int16_t>(LE16(at + 4)),
                                  LE16(at + 6), LE16(at + 8)};
    }
  };
  auto generators = [&](int i, std::vector<SoundFontGenerator>& out) {
    out.resize(count(i));
    for (size_t r = 0; r < out.size(); r++) {
      const unsigned char* at = bytes[i].data() + r * kGeneratorBytes;
      // The amount stays as its raw 16 bits, because its meaning depends on the operation: a
      // stored 0x7F00 is the range 0 to 127 through Low and High, and one number through Signed.
      out[r] = SoundFontGenerator{LE16(at), LE16(at + 2)};
    }
  };
  bags(1, bank.presetBags);
  modulators(2, bank.presetModulators);
  generators(3, bank.presetGenerators);
  bank.instruments.resize(count(4));
  for (size_t r = 0; r < bank.instruments.size(); r++) {
    const unsigned char* at = bytes[4].data() + r * kInstrumentHeaderBytes;
    CopyName(bank.instruments[r].name, at);
    bank.instruments[r].bagIndex = LE16(at + 20);
  }
  bags(5, bank.instrumentBags);
  modulators(6, bank.instrumentModulators);
  generators(7, bank.instrumentGenerators);
  bank.samples.resize(count(8));
  for (size_t r = 0; r < bank.samples.size(); r++) {
    const unsigned char* at = bytes[8].data() + r * kSampleHeaderBytes;
    SoundFontSampleHeader& sample = bank.samples[r];
    CopyName(sample.name, at);
    sample.start = LE32(at + 20);
    sample.end = LE32(at + 24);
    const uint32_t loopStart = LE32(at + 28);
    const uint32_t loopEnd = LE32(at + 32);
    sample.sampleRate = LE32(at + 36);
    sample.originalPitch = at[40];
    sample.pitchCorrection = static_cast<int8_t>(at[41]);
    sample.sampleLink = LE16(at + 42);
    sample.sampleType = LE16(at + 44);
    // Frames and loop points from the sample's own first frame.
    sample.data = nullptr;
    // A sample that ends before it starts, or is too long for the 32-bit size, gets 0 frames, and
    // ReadSamples passes it over. The order is tested first because the unsigned difference would
    // wrap.
    sample.size = sample.end >= sample.start && sample.end - sample.start <= INT32_MAX
                      ? static_cast<int32_t>(sample.end - sample.start)
                      : 0;
    // Widened before subtracting, so a loop point ahead of the sample comes out negative instead
    // of huge: with a start of 1000, 1200 becomes 200 and 900 becomes -100.
    sample.loopStart = static_cast<int64_t>(loopStart) - sample.start;
    sample.loopEnd = static_cast<int64_t>(loopEnd) - sample.start;
  }
  return bank.Check(reason);
}

// Parse must have filled the bank first. Every buffer allocated is handed over in buffers, also
// when the result is false, and the caller frees them. A sample that gets no memory is logged and
// left without data while the others still load; only a failed read refuses the bank.
bool SoundFontReader::ReadSamples(SoundFontBank& bank, std::vector<int16_t*>& buffers,
                                  std::string& reason) {
  const bool swap = HostIsBigEndian();
  // The last header closes the list and has no frames. Written as s + 1, the test also holds for
  // an empty list, where size() - 1 would wrap.
  for (size_t s = 0; s + 1 < bank.samples.size(); s++) {
    SoundFontSampleHeader& sample = bank.samples[s];
    if (sample.size <= 0) {
      continue;
    }
    const int64_t bytes = static_cast<int64_t>(sample.size) * 2;
    int16_t* data = static_cast<int16_t*>(SYS_MALLOC(static_cast<size_t>(bytes)));
    if (data == nullptr) {
      Trace::Error("Failed to allocate %lld bytes for sample %s of %s",
                   static_cast<long long>(bytes), sample.name, bank.fileName.c_str());
      continue;
    }
    // Listed before the read, so that the caller can free it if the read fails.
    buffers.push_back(data);
    if (!ReadAt(bank.sampleDataOffset + static_cast<int64_t>(sample.start) * 2, data, bytes)) {
      reason = std::string("the frames of sample \"") + sample.name + "\" are cut short";
      return false;
    }
    // The file's words are low byte first; on a big-endian host 0x1234 arrives as 0x3412 and is
    // turned back here. The work is done unsigned so that the right shift brings in no sign bits.
    if (swap) {
      for (int32_t i = 0; i < sample.size; i++) {
        const uint16_t v = static_cast<uint16_t>(data[i]);
        data[i] = static_cast<int16_t>(static_cast<uint16_t>(v >> 8 | v << 8));
      }
    }
    // Set only once the frames are complete and in host order, so a header with data always has
    // all of its frames.
    sample.data = data;
  }
  return true;
}
