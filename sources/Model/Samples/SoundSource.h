// Anything a sample instrument can play: signed 16-bit interleaved frames with their size,
// rate, channel count, loop points and root note. Every query takes the note being played
// (0-127, or -1 for any), which only multi-sample sources use. Queried on the main thread
// when a note starts and read on the render thread while a voice plays.
#pragma once

class SoundSource {
public:
  virtual ~SoundSource() = default;
  // First loop frame, or -1 for none.
  virtual int GetLoopStart(int note) = 0;
  // Loop end frame, or -1 for none.
  virtual int GetLoopEnd(int note) = 0;
  // Number of frames.
  virtual int GetSize(int note) = 0;
  // Frames per second.
  virtual int GetSampleRate(int note) = 0;
  // 1 or 2.
  virtual int GetChannelCount(int note) = 0;
  // The interleaved signed 16-bit frames.
  virtual void* GetSampleBuffer(int note) = 0;
  // True when the source maps notes to different samples.
  virtual bool IsMulti() = 0;
  // The note at which the sample plays at its own rate.
  virtual int GetRootNote(int note) = 0;
};
