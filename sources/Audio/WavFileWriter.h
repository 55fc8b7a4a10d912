// One WAV file being written by a node of the mixing graph or by the offline renderer:
// 44100 Hz, stereo, 16-bit (the default), 24-bit or 32-bit float. Opened on the thread that
// starts rendering, written on the render thread under the mixing lock, closed on the thread
// that stops rendering.
//
// A file is written under a temporary name in the target's folder and renamed over the target
// only once it is complete and flushed to the device, so a render that fails (a full disk, a
// removed card) never replaces an earlier good file with a truncated one, and no file under
// the target's name ever claims more than it holds.
#pragma once

#include <cstdint>
#include <string>

class I_File;
class Path;

enum class WavFormat {
  kPcm16,  // signed 16-bit: graph values clamped to the 16-bit range, shifted right by 15
  kPcm24,  // signed 24-bit: graph values clamped to [-2^30, 2^30 - 1], shifted right by 7
  kFloat32 // IEEE float: graph values / 2^30, not clamped (1.0 is the 16-bit full scale)
};

class WavFileWriter {
public:
  // Creates a temporary file beside the aliased target and writes the header with its length
  // fields 0. A file that cannot be created is logged; the writer then ignores everything it
  // is given and IsOpen answers false.
  explicit WavFileWriter(const Path& path, WavFormat format = WavFormat::kPcm16);
  // Writes to a file that is already open (standard output), owned from here on, under the
  // name given for messages. No temporary file: when the file cannot seek (a pipe), the
  // header's length fields say "unknown" (0xFFFFFFFF) and are never completed.
  WavFileWriter(I_File* file, const std::string& name, WavFormat format);
  ~WavFileWriter();
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // Appends frameCount frames of graph values, converted to the file's format.
  void AddBuffer(const int32_t* buffer, int frameCount);
  // Appends frameCount interleaved 16-bit frames: as they are in a 16-bit file, widened
  // exactly in the others.
  void AddFrames(const int16_t* frames, int frameCount);

  // Frames beyond the limit are dropped without a word, so a render can end inside a tick.
  // A limit below the frames already written keeps those frames.
  void SetFrameLimit(int64_t frames) { frameLimit_ = frames; }
  int64_t GetFrameLimit() const { return frameLimit_; }

  // Finish, then Commit; on any failure the temporary file is removed and the target left as
  // it was. False when the file was never open or when anything failed; each failure was
  // logged.
  bool Close();
  // Completes the length fields, flushes the file to the device and closes it. False when
  // that or any earlier write failed. A writer of several files finishes them all before it
  // commits any.
  bool Finish();
  // Renames the finished temporary file over the target. False when it could not, or when
  // the file did not finish.
  bool Commit();
  // Removes the temporary file (closing it first when needed); the target is not touched.
  void Discard();

  bool IsOpen() const { return file_ != nullptr; }
  // True once opening or any write failed.
  bool Failed() const { return failed_; }
  int64_t GetFramesWritten() const { return framesWritten_; }
  // The target's resolved name.
  const std::string& GetFileName() const { return fileName_; }
  const std::string& GetTemporaryName() const { return temporaryName_; }
  WavFormat GetFormat() const { return format_; }

  // Largest number of 16-bit frames a WAV file's 32-bit length fields can describe.
  static constexpr int64_t kMaxFrames = (0xFFFFFFFFll - 36) / 4;
  static int BytesPerFrame(WavFormat format);
  static int HeaderSize(WavFormat format);
  // Largest number of frames of the format that a WAV file can describe.
  static int64_t MaxFrames(WavFormat format);

private:
  void WriteHeader(bool lengthsUnknown);
  void WriteFailed();
  bool EnsureCapacity(int frameCount);
  // Frames of this call that the limits let through.
  int Admit(int frameCount);
  void Write(const void* samples, int frameCount);

  std::string fileName_;
  std::string temporaryName_;
  I_File* file_ = nullptr;
  WavFormat format_ = WavFormat::kPcm16;
  // Whether the length fields can be completed: the file can seek back to its header.
  bool seekable_ = true;
  bool finished_ = false;
  int64_t framesWritten_ = 0;
  int64_t frameLimit_ = INT64_MAX;
  // Conversion buffer of the file's samples, reused from call to call and grown on demand.
  unsigned char* conversion_ = nullptr;
  int conversionFrames_ = 0;
  bool failed_ = false;
  bool fullReported_ = false;
};
