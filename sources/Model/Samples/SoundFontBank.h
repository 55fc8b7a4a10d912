// The parsed "pdta" records of one SoundFont 2 bank, kept in memory while its presets are in
// the sample pool, and the zone rules that map a note to the samples that play it. The bank is
// built on the main thread when the project opens; the zone lookups run on the render thread
// (a preset's note start) and read it only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Generator operations the program uses; the others are read and ignored.
enum SoundFontGeneratorType : uint16_t {
  kGenStartAddrsOffset = 0,
  kGenEndAddrsOffset = 1,
  kGenStartloopAddrsOffset = 2,
  kGenEndloopAddrsOffset = 3,
  kGenStartAddrsCoarseOffset = 4,
  kGenEndAddrsCoarseOffset = 12,
  kGenInstrument = 41,
  kGenKeyRange = 43,
  kGenVelRange = 44,
  kGenStartloopAddrsCoarseOffset = 45,
  kGenEndloopAddrsCoarseOffset = 50,
  kGenSampleID = 53,
  kGenSampleModes = 54,
  kGenOverridingRootKey = 58,
};

// Sample types: bit flags of sfSampleType.
enum SoundFontSampleType : uint16_t {
  kSampleMono = 1,
  kSampleRight = 2,
  kSampleLeft = 4,
  kSampleLinked = 8,
  kSampleCompressed = 0x10, // Ogg Vorbis data of the compressed bank format
  kSampleRom = 0x8000,
};

// Record sizes in the file, in bytes.
constexpr int kPresetHeaderBytes = 38;
constexpr int kBagBytes = 4;
constexpr int kModulatorBytes = 10;
constexpr int kGeneratorBytes = 4;
constexpr int kInstrumentHeaderBytes = 22;
constexpr int kSampleHeaderBytes = 46;

// Names are 20 bytes in the file, NUL-padded; one more keeps them terminated here.
constexpr int kSoundFontNameSize = 21;

struct SoundFontPresetHeader {
  char name[kSoundFontNameSize];
  uint16_t program;  // wPreset, the MIDI program
  uint16_t bank;     // wBank, the MIDI bank number
  uint16_t bagIndex; // first preset zone in the pbag records
  uint32_t library;
  uint32_t genre;
  uint32_t morphology;
};

struct SoundFontBag {
  uint16_t generatorIndex;
  uint16_t modulatorIndex;
};

struct SoundFontModulator {
  uint16_t source;
  uint16_t destination;
  int16_t amount;
  uint16_t amountSource;
  uint16_t transform;
};

struct SoundFontGenerator {
  uint16_t operation;
  uint16_t amount; // as stored: a range's low key in the low byte, or a signed or word amount

  int16_t Signed() const { return static_cast<int16_t>(amount); }
  uint8_t Low() const { return static_cast<uint8_t>(amount & 0xFF); }
  uint8_t High() const { return static_cast<uint8_t>(amount >> 8); }
};

struct SoundFontInstrumentHeader {
  char name[kSoundFontNameSize];
  uint16_t bagIndex; // first instrument zone in the ibag records
};

// A sample header as the bank keeps it: size and loop points in frames counted from the
// sample's own first frame, and the sample's own buffer once its frames are loaded. start and
// end are the header's positions in the "smpl" data (16-bit words), where the frames are read.
struct SoundFontSampleHeader {
  char name[kSoundFontNameSize];
  int16_t* data;     // the sample's mono frames; none before loading or when none could be had
  int32_t size;      // frames
  int64_t loopStart; // frames from the sample's first frame
  int64_t loopEnd;   // frames from the sample's first frame; the first frame after the loop
  uint32_t sampleRate;
  uint8_t originalPitch;
  int8_t pitchCorrection;
  uint16_t sampleLink;
  uint16_t sampleType;
  uint32_t start; // words from the start of "smpl"
  uint32_t end;   // words from the start of "smpl"; the first word after the sample
};

// What a zone gives the sample voice.
struct SoundFontZone {
  const int16_t* data = nullptr; // mono frames; none when the sample has none
  int32_t size = 0;              // frames
  int32_t loopStart = 0;         // frames from data
  int32_t loopEnd = 0;           // frames from data
  int32_t sampleRate = 44100;    // frames per second
  int32_t rootKey = 60;          // the note at which the sample plays at its own rate
  bool loops = false;            // bit 0 of sampleModes
};

class SoundFontBank {
public:
  // The bank's presets, the terminal record that closes the list not counted.
  int GetPresetCount() const;
  const SoundFontPresetHeader& GetPreset(int index) const { return presets[index]; }

  // The sample zones of a preset that play key at velocity, in preset-zone then
  // instrument-zone order: the first capacity of them go to out. Returns how many there are.
  int FindZones(int preset, int key, int velocity, SoundFontZone* out, int capacity) const;
  // The most zones FindZones finds for the preset at the velocity, over every key 0-127.
  int CountMostZones(int preset, int velocity) const;

  // Checks that every record points inside the bank and every sample zone inside its sample;
  // the reason when not. Sample headers must hold their "smpl" positions (before loading).
  bool Check(std::string& reason) const;

  std::string fileName;
  std::vector<SoundFontPresetHeader> presets;
  std::vector<SoundFontBag> presetBags;
  std::vector<SoundFontModulator> presetModulators;
  std::vector<SoundFontGenerator> presetGenerators;
  std::vector<SoundFontInstrumentHeader> instruments;
  std::vector<SoundFontBag> instrumentBags;
  std::vector<SoundFontModulator> instrumentModulators;
  std::vector<SoundFontGenerator> instrumentGenerators;
  std::vector<SoundFontSampleHeader> samples;
  int64_t sampleDataOffset = 0; // file offset of the "smpl" data
  int64_t sampleDataSize = 0;   // bytes
  uint16_t versionMajor = 0;
  uint16_t versionMinor = 0;
};
