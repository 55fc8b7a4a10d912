// Feeds arbitrary bytes to the SoundFont bank reader as the sample pool reads a bank: RIFF
// structure, version, records, the checks of every record and zone, and the sample frames.
// A bank that loads is then played the way the voices read it: every preset of the first few
// looks up notes across the keyboard, and the first and last frame of each zone and of its loop
// are read, so a zone reaching outside its sample's buffer is caught by the address sanitizer.
// The seeds in corpus/soundfont are banks of the test fixtures (SoundFontBytes of the test bank
// with short samples, and of a variant with address offsets and global zones).
#include "MemoryFileSystem.h"
#include "Model/Samples/SoundFontManager.h"
#include "Model/Samples/SoundFontPreset.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ServeAsEveryFile(data, size);
  SoundFontManager* manager = SoundFontManager::GetInstance();
  const int id = manager->LoadBank("fuzz.sf2");
  if (id < 0) {
    return 0;
  }
  const SoundFontBank* bank = manager->GetBank(id);
  // Frames come from the input, once.
  if (manager->GetSampleDataBytes() > static_cast<int64_t>(size)) {
    __builtin_trap();
  }
  int64_t sum = 0;
  const int presets = bank->GetPresetCount() < 8 ? bank->GetPresetCount() : 8;
  for (int p = 0; p < presets; p++) {
    SoundFontPreset preset(id, p);
    for (int note : {-1, 0, 21, 36, 48, 60, 64, 72, 96, 108, 127, 60}) {
      const int16_t* frames = static_cast<const int16_t*>(preset.GetSampleBuffer(note));
      const int length = preset.GetSize(note);
      const int loopStart = preset.GetLoopStart(note);
      const int loopEnd = preset.GetLoopEnd(note);
      if (length < 0 || loopStart < -1 || loopStart > length || loopEnd < -1 || loopEnd > length ||
          preset.GetZoneCount() < 0) {
        __builtin_trap();
      }
      if (frames != nullptr && length > 0) {
        sum += frames[0] + frames[length - 1];
        if (loopStart >= 0 && loopEnd > loopStart) {
          sum += frames[loopStart] + frames[loopEnd - 1];
        }
      }
      sum += preset.GetSampleRate(note) + preset.GetRootNote(note);
    }
  }
  __asm__ volatile("" : : "g"(sum) : "memory");
  manager->ReleaseSampleData();
  manager->ReleaseBanks();
  return 0;
}
