// A real General MIDI bank, the one Debian packages as timgm6mb-soundfont (about 6 MB of
// samples, 136 presets), loaded into the sample pool as a samples folder would load it. The
// test is skipped when the package is not installed; "./run soundfont" installs it.
#include "Model/Samples/SoundFontManager.h"
#include "Model/Samples/SoundFontPreset.h"
#include "ModelTestSupport.h"

#include <malloc.h>
#include <sys/stat.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ASAN 1
#endif
#ifdef VELMORA_ASAN
#include <sanitizer/allocator_interface.h>
#endif

using namespace ModelTest;

namespace {

constexpr char kBankPath[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Bytes of heap in use: the allocator's own count under the address sanitizer, glibc's
// otherwise (chunk overhead and whole pages of large blocks included).
int64_t HeapInUse() {
#ifdef VELMORA_ASAN
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}

class GeneralMidiBankTest : public ::testing::Test {
protected:
  void SetUp() override {
    struct stat info;
    if (stat(kBankPath, &info) != 0) {
      GTEST_SKIP() << kBankPath << " is missing: the timgm6mb-soundfont package is not "
                   << "installed (./run soundfont installs it)";
    }
    InstallServices();
    ResetSingletons();
  }
  void TearDown() override { ResetSingletons(); }

  SamplePool* pool = SamplePool::GetInstance();
  SoundFontManager* manager = SoundFontManager::GetInstance();
};

} // namespace

TEST_F(GeneralMidiBankTest, ItsPresetsFillThePoolAndEveryZoneLiesInsideItsSample) {
  LogCapture log;
  ASSERT_TRUE(pool->LoadSoundFont(kBankPath));
  const SoundFontBank* bank = manager->GetBank(0);
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->GetPresetCount(), 136);
  EXPECT_EQ(pool->GetNameListSize(), 128);
  EXPECT_TRUE(log.Contains("8 of the 136 presets of TimGM6mb.sf2 left out: the pool is full"));
  for (int i = 0; i < pool->GetNameListSize(); i++) {
    SoundFontPreset* preset = pool->GetSoundFontPreset(i);
    ASSERT_NE(preset, nullptr);
    EXPECT_STREQ(pool->GetNameList()[i], preset->GetName());
    int sounding = 0;
    for (int note = 0; note < 128; note++) {
      const int16_t* data = static_cast<const int16_t*>(preset->GetSampleBuffer(note));
      if (data == nullptr) {
        continue;
      }
      const int size = preset->GetSize(note);
      bool inside = false;
      for (const SoundFontSampleHeader& sample : bank->samples) {
        inside = inside || (sample.data != nullptr && data >= sample.data &&
                            data + size <= sample.data + sample.size);
      }
      ASSERT_TRUE(inside) << preset->GetName() << " note " << note;
      const int loopStart = preset->GetLoopStart(note);
      const int loopEnd = preset->GetLoopEnd(note);
      ASSERT_GE(loopStart, -1);
      ASSERT_LE(loopEnd, size);
      ASSERT_LE(loopStart, loopEnd < 0 ? size : loopEnd);
      ASSERT_GT(preset->GetSampleRate(note), 0);
      sounding += preset->GetZoneCount() > 0 ? 1 : 0;
    }
    // Every preset has notes of its own; a drum kit only on its keys.
    EXPECT_GT(sounding, 0) << preset->GetName();
  }
}

TEST_F(GeneralMidiBankTest, TheLoadedBankCostsAtMostFivePercentAboveItsSampleData) {
  // The first load of the process also builds what any project builds (configuration, paths);
  // the bank's own cost is what a second load takes.
  ASSERT_TRUE(pool->LoadSoundFont(kBankPath));
  pool->Reset();
  const int64_t before = HeapInUse();
  ASSERT_TRUE(pool->LoadSoundFont(kBankPath));
  const int64_t cost = HeapInUse() - before;
  const int64_t samples = manager->GetSampleDataBytes();
  // Closing the project gives it back.
  pool->Reset();
  const int64_t kept = HeapInUse() - before;
  EXPECT_GT(samples, 5 * 1000 * 1000);
  EXPECT_LE(static_cast<double>(cost), 1.05 * static_cast<double>(samples))
      << "heap " << cost << " bytes for " << samples << " bytes of frames";
  // Up to a few freed small blocks that glibc keeps in its per-thread cache, which it counts
  // as in use; the smallest part of a bank (its records) is a hundred times more.
  EXPECT_LE(kept, 16 * 1024);
  RecordProperty("heap_bytes", std::to_string(cost));
  RecordProperty("sample_bytes", std::to_string(samples));
}
