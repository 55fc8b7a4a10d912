// A node of the mixing graph that sums its children, applies its volume and, while
// rendering is enabled, writes its result to a WAV file. Render runs on the render thread
// under the mixing lock; the set-up calls run on the main thread under the same lock or
// while no ticks run.
#pragma once

#include "Audio/AudioModule.h"
#include "Audio/FixedPoint.h"
#include "Foundation/T_SimpleList.h"

#include <memory>
#include <string>

class WavFileWriter;

class AudioMixer : public AudioModule, public T_SimpleList<AudioModule> {
public:
  explicit AudioMixer(const char* name);
  ~AudioMixer() override;

  // Renders the children in list order: until one reports sound each renders straight into
  // buffer, later ones into scratch buffers of the node. The result is the wrapping 32-bit sum
  // of the sounding children, times the volume (skipped at unity), as though the children
  // after the first were added one by one; while rendering, the result (or zeros when nothing
  // sounded) goes to the file.
  bool Render(int32_t* buffer, int frameCount) override;
  // The same sum with the volume left to the caller, which folds it into its own sum; a node
  // with one child passes its volume on to that child instead. A node that writes a file, or
  // whose caller has a gain of its own, applies its volume itself, since the file and that
  // gain take the scaled values.
  bool RenderScaled(int32_t* buffer, int frameCount, MixForm& form) override;

  // The aliased path of the file written while rendering is enabled.
  void SetFileRenderer(const char* path);
  const std::string& GetFileRenderer() const { return renderPath_; }
  // Switching on opens a new writer on the render path; switching off completes and closes
  // the file. Asking for the current state again does nothing.
  void EnableRendering(bool enable);
  bool IsRendering() const { return renderingEnabled_; }
  // The writer while rendering is enabled, else none.
  WavFileWriter* GetWriter() const { return writer_.get(); }
  // Starts rendering into a writer made by the caller (another format, standard output);
  // a writer already there is closed first.
  void StartRendering(std::unique_ptr<WavFileWriter> writer);
  // Stops rendering and hands the writer over without closing it, so that a caller writing
  // several files can finish them all before it keeps any. None when not rendering.
  std::unique_ptr<WavFileWriter> ReleaseWriter();

  // Q15 gain, 0x8000 = 1.0.
  void SetVolume(int volume) { volume_ = volume; }
  int GetVolume() const { return volume_; }
  const std::string& GetName() const { return name_; }

  // Children whose sound one pass of the node's sum takes in; the node folds its sum when more
  // of them sound.
  static constexpr int kMaxSources = 10;

  // Allocates, ahead of playback, the buffers that up to `sources` sounding children need for
  // ticks of up to `frames` frames, so the render thread never has to. Main thread, while no
  // ticks run. False when out of memory (the render then allocates on first need).
  bool Reserve(int sources, int frames);

private:
  // The children's sum into buffer, without the node's own volume; false when none sounded.
  bool Mix(int32_t* buffer, int frameCount);
  // Where the sounding child number `slot` (1 and up) renders; none when out of memory.
  int32_t* Scratch(int slot, int frameCount);

  bool renderingEnabled_ = false;
  std::string renderPath_;
  std::unique_ptr<WavFileWriter> writer_;
  int32_t volume_ = Q15::kOne;
  std::string name_;
  // Where the second and further sounding children render, one buffer for each, so that
  // their gains are applied in the one pass that sums them. Reserved ahead of playback where
  // the owner knows the node's children, otherwise allocated on first need; kept and only
  // ever grown.
  int32_t* scratch_[kMaxSources - 1] = {};
  int scratchFrames_[kMaxSources - 1] = {};
  bool scratchFailed_ = false;
  ScaledSource sources_[kMaxSources] = {};
};
