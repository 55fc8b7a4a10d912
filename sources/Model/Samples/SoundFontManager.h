// The SoundFont banks of the open project: three bank slots (ids 0, 1 and 2), each holding a
// bank's file name, its parsed records and the frames of its samples, one buffer per sample.
// Banks are loaded on the main thread while a project opens and released when the sample pool
// is reset; the presets read them on the render thread in between.
#pragma once

#include "Foundation/T_Singleton.h"
#include "Model/Samples/SoundFontBank.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SoundFontManager : public T_Singleton<SoundFontManager> {
public:
  static constexpr int kBankSlots = 3;

  ~SoundFontManager() override;

  // Loads the bank at path (an aliased or plain path) into the first free slot: its id, or -1
  // when every slot is taken or the file is not a bank this program plays. A refused bank is
  // logged in one line with its file name and the reason, which is also given back when asked.
  int LoadBank(const char* path, std::string* reason = nullptr);

  // Frees the frames of every loaded bank; their samples play nothing afterwards. The records
  // and slots stay.
  void ReleaseSampleData();
  // Frees the slots with their records; ReleaseSampleData first.
  void ReleaseBanks();
  // Frees one bank's frames and its slot.
  void ReleaseBank(int id);

  // The bank in slot id, or none.
  const SoundFontBank* GetBank(int id) const;

  // Bytes of sample frames held for all banks.
  int64_t GetSampleDataBytes() const;

private:
  friend class T_Singleton<SoundFontManager>;
  SoundFontManager() = default;

  struct SampleBuffer {
    int bank;
    int16_t* data;
    int64_t bytes;
  };

  std::unique_ptr<SoundFontBank> banks_[kBankSlots];
  // Every sample buffer allocated, for all banks.
  std::vector<SampleBuffer> buffers_;
};
