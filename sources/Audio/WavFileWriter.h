// One WAV file being written by a node of the mixing graph or by the offline renderer:
// 44100 Hz, 16-bit, stereo. Opened on the thread that starts rendering, written on the
// render thread under the mixing lock, closed on the thread that stops rendering.
#pragma once

#include <cstdint>
#include <string>

class I_File;
class Path;

class WavFileWriter {
public:
  // Opens the aliased path for writing, emptying the file, and writes the header with both
  // length fields 0. A file that cannot be opened is logged; the writer then ignores
  // everything it is given and IsOpen answers false.
  explicit WavFileWriter(const Path& path);
  ~WavFileWriter();
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // Appends frameCount frames of graph values, each clamped to the 16-bit range and then
  // shifted right by 15.
  void AddBuffer(const int32_t* buffer, int frameCount);
  // Appends frameCount interleaved 16-bit frames as they are.
  void AddFrames(const int16_t* frames, int frameCount);

  // Completes the two length fields and closes the file. False when the file was never
  // open or when any write, the completion or the flush failed; each failure was logged.
  bool Close();

  bool IsOpen() const { return file_ != nullptr; }
  // True once opening or any write failed.
  bool Failed() const { return failed_; }
  int64_t GetFramesWritten() const { return framesWritten_; }
  const std::string& GetFileName() const { return fileName_; }

  // Largest number of frames a WAV file's 32-bit length fields can describe.
  static constexpr int64_t kMaxFrames = (0xFFFFFFFFll - 36) / 4;

private:
  void WriteFailed();
  bool EnsureCapacity(int frameCount);
  void Write(const int16_t* samples, int frameCount);

  std::string fileName_;
  I_File* file_ = nullptr;
  int64_t framesWritten_ = 0;
  // Signed 16-bit conversion buffer, reused from call to call and grown on demand.
  int16_t* conversion_ = nullptr;
  int conversionFrames_ = 0;
  bool failed_ = false;
  bool fullReported_ = false;
};
