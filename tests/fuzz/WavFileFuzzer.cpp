// Feeds arbitrary bytes to the WAV reader as the pre-listen streamer and the sample pool read
// a file: header, chunk scan, data block by block and whole, and conversion. The bytes are
// served by an in-memory file.
#include "MemoryFileSystem.h"
#include "Model/Samples/WavFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ServeAsEveryFile(data, size);
  std::unique_ptr<WavFile> wav(WavFile::Open("fuzz.wav"));
  if (wav) {
    int frames = wav->GetSize(-1);
    // Decoding more than the input holds is not possible; a large claimed size was clamped.
    if (static_cast<size_t>(frames) > size) {
      __builtin_trap();
    }
    // Block by block, as the streamer reads, into a buffer of one block.
    constexpr int kBlock = 97;
    if (wav->ReserveStreamBlock(kBlock)) {
      int16_t block[kBlock * 2];
      int64_t sum = 0;
      for (int first = 0; first < frames;) {
        const int got = wav->StreamFrames(first, kBlock, block);
        if (got <= 0 || got > kBlock) {
          break;
        }
        for (int i = 0; i < got * wav->GetChannelCount(-1); i++) {
          sum += block[i];
        }
        first += got;
      }
      __asm__ volatile("" : : "g"(sum) : "memory");
    }
    if (wav->Load(0, frames)) {
      const short* samples = static_cast<const short*>(wav->GetSampleBuffer(-1));
      // Every converted value is read, so a value outside the buffer would be caught.
      int64_t sum = 0;
      for (int i = 0; i < frames * wav->GetChannelCount(-1); i++) {
        sum += samples[i];
      }
      __asm__ volatile("" : : "g"(sum) : "memory");
    }
    wav->Close();
  }
  return 0;
}
