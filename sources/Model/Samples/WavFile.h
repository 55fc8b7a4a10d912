// A RIFF/WAVE file of 8-bit or 16-bit integer PCM, mono or stereo, decoded to signed 16-bit
// frames in memory. The sample pool opens, loads and closes one per file on the main thread;
// afterwards it is a pure in-memory source read by the voices on the render thread.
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
  // not a file this reader takes (the reason is logged and, when asked for, given back).
  static WavFile* Open(const char* path, std::string* reason = nullptr);

  // Reads count frames from frame first into the sample buffer and converts them to signed
  // 16 bits. False when the frames are not in the file or no buffer could be had.
  bool Load(int first, int count);
  // Closes the file and frees the read buffer; the decoded frames stay.
  void Close();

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

  // Reads size bytes at position into the read buffer; the number of bytes read.
  long ReadBlock(long position, long size);
  bool Fail(const std::string& message, std::string* reason);
  uint32_t ReadLE32(const unsigned char* bytes) const;

  I_File* file_;
  unsigned char* readBuffer_ = nullptr;
  long readBufferSize_ = 0;
  short* samples_ = nullptr;
  long sampleBufferSize_ = 0;
  int32_t size_ = 0;
  int32_t sampleRate_ = 0;
  int32_t channelCount_ = 0;
  int32_t bytePerSample_ = 0;
  int32_t dataPosition_ = 0;
  std::string path_;
};
