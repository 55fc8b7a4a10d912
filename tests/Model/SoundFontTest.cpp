// SoundFont banks: the test bank of the fixtures read into records and per-sample buffers, the
// zone each note of a preset chooses, and every kind of bad bank refused in one log line.
#include "Model/Samples/SoundFontManager.h"
#include "Model/Samples/SoundFontPreset.h"
#include "ModelTestSupport.h"
#include "ProjectFixtures.h"
#include "SoundFontFixtures.h"

#include <cstring>
#include <functional>

using namespace ModelTest;

namespace {

class SoundFontTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallServices();
    ResetSingletons();
  }
  void TearDown() override { ResetSingletons(); }

  // Writes the bank and loads it; its id.
  int Load(const std::vector<unsigned char>& bytes, const std::string& name = "bank.sf2",
           std::string* reason = nullptr) {
    const std::string path = dir.Sub(name);
    WriteFile(path, bytes);
    return manager->LoadBank(path.c_str(), reason);
  }

  TempDir dir;
  SoundFontManager* manager = SoundFontManager::GetInstance();
};

const SoundFontBank& Bank(int id) {
  return *SoundFontManager::GetInstance()->GetBank(id);
}

} // namespace

TEST_F(SoundFontTest, TheTestBankLoadsItsRecordsAndEachSampleIntoItsOwnBuffer) {
  const fixtures::SoundFontSpec spec = fixtures::TestSoundFont();
  const int id = Load(fixtures::SoundFontBytes(spec));
  ASSERT_EQ(id, 0);
  const SoundFontBank& bank = Bank(id);
  EXPECT_EQ(bank.fileName, "bank.sf2");
  EXPECT_EQ(bank.versionMajor, 2);
  ASSERT_EQ(bank.GetPresetCount(), 2);
  EXPECT_STREQ(bank.GetPreset(0).name, "Piano");
  EXPECT_STREQ(bank.GetPreset(1).name, "Bass");
  EXPECT_EQ(bank.GetPreset(1).bank, 1);
  EXPECT_EQ(bank.GetPreset(1).program, 33);
  ASSERT_EQ(bank.samples.size(), spec.samples.size() + 1); // with the terminal record
  int64_t bytes = 0;
  for (size_t s = 0; s < spec.samples.size(); s++) {
    const SoundFontSampleHeader& header = bank.samples[s];
    const fixtures::SoundFontSampleSpec& sample = spec.samples[s];
    SCOPED_TRACE(sample.name);
    EXPECT_EQ(header.name, sample.name);
    ASSERT_EQ(header.size, static_cast<int32_t>(sample.frames.size()));
    ASSERT_NE(header.data, nullptr);
    EXPECT_EQ(std::vector<int16_t>(header.data, header.data + header.size), sample.frames);
    // Loop points count from the sample's own first frame, not from the start of "smpl".
    EXPECT_EQ(header.loopStart, sample.loopStart);
    EXPECT_EQ(header.loopEnd, sample.loopEnd);
    EXPECT_EQ(header.sampleRate, sample.rate);
    EXPECT_EQ(header.originalPitch, sample.originalPitch);
    bytes += 2 * header.size;
    if (s > 0) {
      EXPECT_NE(header.data, bank.samples[s - 1].data);
    }
  }
  // The frames are held once: the 46 silent frames after each sample are not read.
  EXPECT_EQ(manager->GetSampleDataBytes(), bytes);
  EXPECT_LT(bytes, bank.sampleDataSize);
}

TEST_F(SoundFontTest, EachNoteChoosesItsZoneAndAnUncoveredNoteKeepsThePreviousOne) {
  const fixtures::SoundFontSpec spec = fixtures::TestSoundFont();
  const int id = Load(fixtures::SoundFontBytes(spec));
  ASSERT_EQ(id, 0);
  const SoundFontBank& bank = Bank(id);
  const int16_t* saw = bank.samples[0].data;
  const int16_t* square = bank.samples[1].data;
  const int16_t* padLeft = bank.samples[2].data;
  const int16_t* tick = bank.samples[4].data;

  struct Case {
    int preset;
    int note;
    const int16_t* data; // none: no zone yet
    int size, loopStart, loopEnd, rate, root, zones;
  };
  // Played in this order on one preset object each, since a note that no zone covers plays
  // the zone of the note before it.
  const Case cases[] = {
      // Piano: keys 24-96 only; before any covered note there is nothing to play.
      {0, 10, nullptr, 0, -1, -1, 44100, 60, 0},
      {0, 24, saw, 600, 200, 500, 22050, 48, 1},
      {0, 59, saw, 600, 200, 500, 22050, 48, 1},
      // The split: the one-shot zone, whose root key the zone overrides.
      {0, 60, square, 400, -1, 0, 44100, 67, 1},
      {0, 96, square, 400, -1, 0, 44100, 67, 1},
      // Outside the preset's key range: the last zone stays.
      {0, 97, square, 400, -1, 0, 44100, 67, 0},
      {0, 40, saw, 600, 200, 500, 22050, 48, 1},
      {0, 127, saw, 600, 200, 500, 22050, 48, 0},
      // Bass: a preset-level split; original pitch 255 means no pitch, root 60.
      {1, 63, tick, 200, -1, 0, 32000, 60, 1},
      // A stereo pair: both sides match, the first plays; the instrument's global zone loops.
      {1, 64, padLeft, 300, 50, 250, 44100, 60, 2},
      {1, 127, padLeft, 300, 50, 250, 44100, 60, 2},
      {1, 0, tick, 200, -1, 0, 32000, 60, 1},
  };
  SoundFontPreset presets[2] = {SoundFontPreset(id, 0), SoundFontPreset(id, 1)};
  for (const Case& c : cases) {
    SoundFontPreset& preset = presets[c.preset];
    SCOPED_TRACE(std::string(preset.GetName()) + " note " + std::to_string(c.note));
    EXPECT_EQ(preset.GetSampleBuffer(c.note), c.data);
    EXPECT_EQ(preset.GetZoneCount(), c.zones);
    EXPECT_EQ(preset.GetSize(c.note), c.size);
    EXPECT_EQ(preset.GetLoopStart(c.note), c.loopStart);
    EXPECT_EQ(preset.GetLoopEnd(c.note), c.loopEnd);
    EXPECT_EQ(preset.GetSampleRate(c.note), c.rate);
    EXPECT_EQ(preset.GetRootNote(c.note), c.root);
    EXPECT_EQ(preset.GetChannelCount(c.note), 1);
    EXPECT_TRUE(preset.IsMulti());
  }
}

TEST_F(SoundFontTest, AddressOffsetGeneratorsMoveTheZoneInsideItsSample) {
  fixtures::SoundFontSpec spec = fixtures::TestSoundFont();
  // The looped zone of "Keys": start 10 frames in, end 20 frames early, loop 30 later and 40
  // earlier (fine offsets), and a global zone that sets the end offset the zone overrides.
  spec.instruments[0].zones[0].generators = {fixtures::KeyRange(0, 59), fixtures::Gen(0, 10),
                                             fixtures::Gen(1, -20),     fixtures::Gen(2, 30),
                                             fixtures::Gen(3, -40),     fixtures::SampleModes(3),
                                             fixtures::SampleGen(0)};
  spec.instruments[0].zones.insert(spec.instruments[0].zones.begin(),
                                   fixtures::SoundFontZoneSpec{{fixtures::Gen(1, -300)}});
  const int id = Load(fixtures::SoundFontBytes(spec));
  ASSERT_EQ(id, 0);
  SoundFontPreset piano(id, 0);
  EXPECT_EQ(piano.GetSampleBuffer(30), Bank(id).samples[0].data + 10);
  EXPECT_EQ(piano.GetSize(30), 600 - 20 - 10);
  EXPECT_EQ(piano.GetLoopStart(30), 200 + 30 - 10);
  EXPECT_EQ(piano.GetLoopEnd(30), 500 - 40 - 10);
  // The other zone of the instrument takes the global zone's end offset.
  EXPECT_EQ(piano.GetSize(70), 400 - 300);
}

TEST_F(SoundFontTest, EveryBadBankIsRefusedWithOneLogLineNamingTheFileAndTheReason) {
  using Spec = std::function<void(fixtures::SoundFontSpec&)>;
  using Bytes = std::function<void(std::vector<unsigned char>&)>;
  // Offset of a record's first byte in a "pdta" chunk.
  auto record = [](const std::vector<unsigned char>& bytes, const char* chunk, int size, int n) {
    return fixtures::FindChunk(bytes, chunk) + 8 + static_cast<long>(size) * n;
  };
  struct Case {
    const char* name;
    Spec spec;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"not a bank", nullptr,
       [](auto& b) {
         b.assign({'t', 'e', 'x', 't', ' ', 'f', 'i', 'l', 'e', '!', '!', '!'});
       },
       "not a SoundFont bank (no RIFF sfbk header)"},
      {"shorter than a RIFF header", nullptr, [](auto& b) { b.resize(10); },
       "not a SoundFont bank (no RIFF sfbk header)"},
      {"cut in the middle of a chunk", nullptr, [](auto& b) { b.resize(b.size() - 60); },
       "the RIFF chunk runs past the end of the file"},
      {"a chunk size past its list", nullptr,
       [](auto& b) { fixtures::Poke32(b, fixtures::FindChunk(b, "igen") + 4, 0x7FFFFFF0); },
       "chunk \"igen\" runs past the end of the pdta list"},
      {"a list size past the RIFF chunk", nullptr,
       [](auto& b) { fixtures::Poke32(b, fixtures::FindChunk(b, "sdta") + 4, 0xFFFFFFF0); },
       "chunk \"LIST\" runs past the end of the RIFF chunk"},
      {"a sample header past smpl", nullptr,
       [&](auto& b) { fixtures::Poke32(b, record(b, "shdr", 46, 1) + 24, 0x40000000); },
       "sample \"square\" lies outside the sample data"},
      {"a sample that ends before it starts", nullptr,
       [&](auto& b) { fixtures::Poke32(b, record(b, "shdr", 46, 2) + 24, 10); },
       "sample \"pad left\" lies outside the sample data"},
      {"a preset zone naming a missing instrument",
       [](auto& s) { s.presets[1].zones[0].generators.back() = fixtures::InstrumentGen(9); },
       nullptr, "preset \"Bass\" names instrument 9 of 3"},
      {"a zone naming the terminal sample",
       [](auto& s) { s.instruments[2].zones[0].generators.back() = fixtures::SampleGen(5); },
       nullptr, "instrument \"Tick\" names sample 5 of 5"},
      {"an end offset past the sample",
       [](auto& s) {
         auto& g = s.instruments[2].zones[0].generators;
         g.insert(g.begin(), fixtures::Gen(1, 1));
       },
       nullptr, "a zone of instrument \"Tick\" reaches outside sample 4"},
      {"a coarse start offset past the sample",
       [](auto& s) {
         auto& g = s.instruments[2].zones[0].generators;
         g.insert(g.begin(), fixtures::Gen(4, 1));
       },
       nullptr, "a zone of instrument \"Tick\" reaches outside sample 4"},
      {"a negative start offset",
       [](auto& s) {
         auto& g = s.instruments[2].zones[0].generators;
         g.insert(g.begin(), fixtures::Gen(0, -1));
       },
       nullptr, "a zone of instrument \"Tick\" reaches outside sample 4"},
      {"a loop end offset past a looped zone's end",
       [](auto& s) {
         auto& g = s.instruments[0].zones[0].generators;
         g.insert(g.begin(), fixtures::Gen(3, 101));
       },
       nullptr, "a zone of instrument \"Keys\" reaches outside sample 0"},
      {"a loop in a global zone that the sample cannot hold",
       [](auto& s) { s.samples[2].loopEnd = 301; }, nullptr,
       "a zone of instrument \"Pad\" reaches outside sample 2"},
      {"preset zones out of order", nullptr,
       [&](auto& b) { fixtures::Poke16(b, record(b, "phdr", 38, 0) + 24, 3); },
       "the preset zones point outside their records"},
      {"instrument zones past their generators", nullptr,
       [&](auto& b) { fixtures::Poke16(b, record(b, "ibag", 4, 2), 0x7000); },
       "the instrument zones point outside their records"},
      {"no presets", [](auto& s) { s.presets.clear(); }, nullptr, "the bank has no presets"},
      {"an SF3 (compressed) bank",
       [](auto& s) {
         s.versionMajor = 3;
         s.samples[0].type = 0x11;
       },
       nullptr, "an SF3 (compressed) bank, version 3.01: only SoundFont 2 banks are read"},
      {"a compressed sample in a version 2 bank", [](auto& s) { s.samples[4].type = 0x11; },
       nullptr, "sample \"tick\" is compressed, which only SF3 banks use"},
      {"a version 1 bank", [](auto& s) { s.versionMajor = 1; }, nullptr,
       "version 1.01: only SoundFont 2 banks are read"},
      {"no ifil", nullptr,
       [](auto& b) { std::memcpy(&b[fixtures::FindChunk(b, "ifil")], "ifiL", 4); },
       "no ifil version chunk"},
      {"no smpl", nullptr,
       [](auto& b) { std::memcpy(&b[fixtures::FindChunk(b, "smpl")], "smpX", 4); },
       "no smpl chunk"},
      {"a missing pdta chunk", nullptr,
       [](auto& b) { std::memcpy(&b[fixtures::FindChunk(b, "imod")], "imoX", 4); },
       "no imod chunk"},
      {"no pdta list", nullptr,
       [](auto& b) { std::memcpy(&b[fixtures::FindChunk(b, "pdta") + 8], "pdtX", 4); },
       "no pdta list"},
      {"records cut short", nullptr,
       [](auto& b) {
         const long shdr = fixtures::FindChunk(b, "shdr");
         fixtures::Poke32(b, shdr + 4, 6 * 46 - 2);
       },
       "the shdr chunk is not a whole number of 46-byte records"},
      {"a sample rate of 0", [](auto& s) { s.samples[1].rate = 0; }, nullptr,
       "sample \"square\" has a sample rate of 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::SoundFontSpec spec = fixtures::TestSoundFont();
    if (c.spec) {
      c.spec(spec);
    }
    std::vector<unsigned char> bytes = fixtures::SoundFontBytes(spec);
    if (c.bytes) {
      c.bytes(bytes);
    }
    LogCapture log;
    std::string reason;
    EXPECT_EQ(Load(bytes, "bad.sf2", &reason), -1);
    EXPECT_EQ(reason, c.reason);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], std::string("[*ERROR*] SoundFont bad.sf2 not loaded: ") + c.reason);
    // Nothing of a refused bank stays: the slot is free and no frames are held.
    EXPECT_EQ(manager->GetBank(0), nullptr);
    EXPECT_EQ(manager->GetSampleDataBytes(), 0);
  }
}

TEST_F(SoundFontTest, AFourthBankFindsNoSlotUntilTheBanksAreReleased) {
  const std::vector<unsigned char> bytes = fixtures::SoundFontBytes(fixtures::TestSoundFont());
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(Load(bytes, "bank" + std::to_string(i) + ".sf2"), i);
  }
  LogCapture log;
  std::string reason;
  EXPECT_EQ(Load(bytes, "fourth.sf2", &reason), -1);
  EXPECT_EQ(reason, "all three SoundFont bank slots are taken");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{
                             "[*ERROR*] SoundFont fourth.sf2 not loaded: all three SoundFont "
                             "bank slots are taken"});
  // Releasing the sample data leaves the records; releasing the banks frees the slots.
  manager->ReleaseSampleData();
  EXPECT_EQ(manager->GetSampleDataBytes(), 0);
  ASSERT_NE(manager->GetBank(2), nullptr);
  EXPECT_EQ(manager->GetBank(2)->samples[0].data, nullptr);
  manager->ReleaseBanks();
  EXPECT_EQ(Load(bytes, "fourth.sf2"), 0);
}

TEST_F(SoundFontTest, AFileThatShrinksBetweenParseAndReadIsRefusedWithoutLeavingFrames) {
  // The frames are read through a second opening of the file; a file that no longer holds
  // them when it is read (cut short by another program meanwhile) fails the load. Here the
  // bank's samples are in place but the smpl chunk claims frames the file does not have.
  fixtures::SoundFontSpec spec = fixtures::TestSoundFont();
  std::vector<unsigned char> bytes = fixtures::SoundFontBytes(spec);
  LogCapture log;
  // A file system that serves the whole file once, then a shorter one.
  std::string path = dir.Sub("shrinking.sf2");
  WriteFile(path, bytes);
  class Shrinking : public FileSystem {
  public:
    Shrinking(FileSystem* real, std::string path, size_t cut)
        : real_(real), path_(std::move(path)), cut_(cut) {}
    I_File* Open(const char* path, const char* mode, std::string* reason) override {
      if (path_ == path && opened_++ == 1) {
        std::string shorter = path_ + ".short";
        std::string command =
            "head -c " + std::to_string(cut_) + " '" + path_ + "' > '" + shorter + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return real_->Open(shorter.c_str(), mode, reason);
      }
      return real_->Open(path, mode, reason);
    }
    I_Dir* OpenDir(const char* path) override { return real_->OpenDir(path); }
    Result MakeDir(const char* path) override { return real_->MakeDir(path); }
    void Delete(const char* path) override { real_->Delete(path); }
    FileType GetFileType(const char* path) override { return real_->GetFileType(path); }
    bool Rename(const char* a, const char* b) override { return real_->Rename(a, b); }

  private:
    FileSystem* real_;
    std::string path_;
    size_t cut_;
    int opened_ = 0;
  };
  FileSystem* real = FileSystem::GetInstance();
  // Cut inside the second sample's frames.
  const size_t cut = static_cast<size_t>(fixtures::FindChunk(bytes, "smpl") + 8 + 2 * 700);
  Shrinking shrinking(real, path, cut);
  FileSystem::Install(&shrinking);
  std::string reason;
  const int id = manager->LoadBank(path.c_str(), &reason);
  FileSystem::Install(real);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(reason, "the frames of sample \"square\" are cut short");
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(manager->GetSampleDataBytes(), 0);
  EXPECT_EQ(manager->GetBank(0), nullptr);
}
