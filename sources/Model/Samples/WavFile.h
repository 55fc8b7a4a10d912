// A RIFF/WAVE file, mono or stereo, decoded to signed 16-bit frames in memory: 8-, 16-, 24- and
// 32-bit integer PCM and 32- and 64-bit IEEE float, in the plain or the extensible format
// chunk, with its "fmt " and "data" chunks anywhere among the others. Wider samples are
// rounded to 16 bits once, when loaded (SampleConversion.h gives the rule). The sample pool
// opens, loads and closes one per file on the main thread; afterwards it is a pure in-memory
// source read by the voices on the render thread.
#pragma once

#include "Model/Samples/SoundSource.h"

#include <cstdint>
#include <string>

class I_File;

class WavFile : public SoundSource {
public:
  ~WavFile() override;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Parses the header and leaves the file open; none when the file cannot be opened or is
  // not a file this reader takes. The reason is given back when asked for, and is then the
  // caller's to report; otherwise it is logged as an error naming the file.
  static WavFile* Open(const char* path, std::string* reason = nullptr);

  // Reads count frames from frame first into the sample buffer and converts them to signed
  // 16 bits. False when the frames are not in the file or no buffer could be had; the reason
  // is given back or logged as for Open.
  bool Load(int first, int count, std::string* reason = nullptr);
  // Closes the file and frees the read buffer; the decoded frames stay.
  void Close();

  // Streaming, for the pre-listen streamer: the main thread reserves a block of at most
  // frames frames once; afterwards StreamFrames reads up to count frames (no more than the
  // block) from frame first of the open file straight into out (count x channel count
  // signed 16-bit values, interleaved), converting them as Load does. It allocates and logs
  // nothing, so the render thread may call it; it answers the frames read, fewer than count
  // when the file ends early (cut short on disk) or cannot be read.
  bool ReserveStreamBlock(int frames);
  int StreamFrames(int first, int count, int16_t* out);

  int GetLoopStart(int note) override;
  int GetLoopEnd(int note) override;
  int GetSize(int note) override;
  int GetSampleRate(int note) override;
  int GetChannelCount(int note) override;
  void* GetSampleBuffer(int note) override;
  bool IsMulti() override;
  int GetRootNote(int note) override;

  // Bytes read per chunk when loading, and whether a 1 ms pause follows each chunk: the
  // "SAMPLELOADCHUNKSIZE" key, read once when the first file is built.
  static int ConfiguredChunkSize();

private:
  explicit WavFile(I_File* file);

  // How the data chunk holds its samples.
  enum Encoding { ENC_PCM, ENC_FLOAT };

  // Grows the read buffer to size bytes; false when it cannot be had.
  bool Reserve(long size);
  // Reads size bytes at position into the read buffer; the number of bytes read.
  long ReadBlock(long position, long size);
  // Reads from the current position into the read buffer; the number of bytes read.
  long ReadNext(long size);
  bool Fail(const std::string& message, std::string* reason);
  // Reads the "fmt " chunk of size bytes at position; false with the reason when it is not a
  // format this reader takes.
  bool ReadFormat(int64_t position, uint32_t size, std::string* reason);
  // Reads the data of samples 24 bits and wider through the read buffer and converts it.
  bool LoadWide(int64_t position, int64_t values, std::string* reason);

  I_File* file_;
  unsigned char* readBuffer_ = nullptr;
  long readBufferSize_ = 0;
  short* samples_ = nullptr;
  long sampleBufferSize_ = 0;
  int32_t size_ = 0;
  int32_t sampleRate_ = 0;
  int32_t channelCount_ = 0;
  // 1 to 4 for integer PCM, 4 or 8 for float.
  int32_t bytePerSample_ = 0;
  Encoding encoding_ = ENC_PCM;
  int32_t dataPosition_ = 0;
  std::string path_;
};
