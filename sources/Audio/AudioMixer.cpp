// Summing node of the mixing graph; see the header for threads.
#include "Audio/AudioMixer.h"

#include "Audio/WavFileWriter.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"
#include "System/System.h"

#include <cstring>
#include <utility>

AudioMixer::AudioMixer(const char* name) : T_SimpleList<AudioModule>(false), name_(name) {}

AudioMixer::~AudioMixer() {
  EnableRendering(false);
  for (int32_t* scratch : scratch_) {
    SYS_FREE(scratch);
  }
}

int32_t* AudioMixer::Scratch(int slot, int frameCount) {
  int32_t*& scratch = scratch_[slot - 1];
  int& frames = scratchFrames_[slot - 1];
  // An empty tick still gets a buffer: its children still take their tick.
  frameCount = frameCount > 0 ? frameCount : 1;
  if (frameCount <= frames) {
    return scratch;
  }
  if (scratchFailed_) {
    return nullptr;
  }
  SYS_FREE(scratch);
  scratch = static_cast<int32_t*>(SYS_MALLOC(static_cast<size_t>(frameCount) * 8));
  if (scratch == nullptr) {
    // Logged once; the node goes on with the children that have rendered.
    frames = 0;
    scratchFailed_ = true;
    Trace::Error("Out of memory for the mix of %s", name_.c_str());
    return nullptr;
  }
  frames = frameCount;
  return scratch;
}

bool AudioMixer::Reserve(int sources, int frames) {
  for (int slot = 1; slot < sources && slot < kMaxSources; slot++) {
    if (Scratch(slot, frames) == nullptr) {
      return false;
    }
  }
  return true;
}

bool AudioMixer::Mix(int32_t* buffer, int frameCount) {
  // Every sounding child keeps its result (and the volume it left to this node) until the
  // one pass at the end sums them all. A sum of wrapping additions does not depend on its
  // order, so this is the sum of the children added one after the other.
  int count = 0;
  for (Node* node = Head(); node != nullptr; node = node->next) {
    int32_t* target = count == 0 ? buffer : Scratch(count, frameCount);
    if (target == nullptr) {
      break;
    }
    MixForm form;
    form.mono = true;
    if (!node->item->RenderScaled(target, frameCount, form)) {
      continue;
    }
    sources_[count++] = ScaledSource{target, form.gain, form.mono};
    if (count == kMaxSources && node->next != nullptr) {
      SumScaled(buffer, sources_, count, 2 * frameCount);
      sources_[0] = ScaledSource{buffer, Q15::kOne};
      count = 1;
    }
  }
  if (count == 0) {
    return false;
  }
  // A single stereo child at unity rendered its final values straight into buffer.
  if (count > 1 || sources_[0].gain != Q15::kOne || sources_[0].mono) {
    SumScaled(buffer, sources_, count, 2 * frameCount);
  }
  return true;
}

bool AudioMixer::Render(int32_t* buffer, int frameCount) {
  const bool hasSound = Mix(buffer, frameCount);
  if (hasSound && volume_ != Q15::kOne) {
    const ScaledSource scaled{buffer, volume_};
    SumScaled(buffer, &scaled, 1, 2 * frameCount);
  }
  if (renderingEnabled_ && writer_ != nullptr) {
    if (!hasSound) {
      std::memset(buffer, 0, static_cast<size_t>(frameCount) * 8);
    }
    writer_->AddBuffer(buffer, frameCount);
  }
  return hasSound;
}

bool AudioMixer::RenderScaled(int32_t* buffer, int frameCount, MixForm& form) {
  const bool monoAllowed = form.mono;
  form.mono = false;
  if ((renderingEnabled_ && writer_ != nullptr) || form.gain != Q15::kOne) {
    return Render(buffer, frameCount);
  }
  Node* only = Head();
  if (only != nullptr && only->next == nullptr) {
    // The node's sum is its one child's output, so the node's volume is the child's to apply,
    // and the child's mono is the node's.
    form.gain = volume_;
    form.mono = monoAllowed;
    return only->item->RenderScaled(buffer, frameCount, form);
  }
  form.gain = volume_;
  return Mix(buffer, frameCount);
}

void AudioMixer::SetFileRenderer(const char* path) { renderPath_ = path; }

void AudioMixer::EnableRendering(bool enable) {
  if (enable == renderingEnabled_) {
    return;
  }
  if (enable) {
    writer_ = std::make_unique<WavFileWriter>(Path(renderPath_));
    renderingEnabled_ = true;
    return;
  }
  renderingEnabled_ = false;
  if (writer_ != nullptr) {
    writer_->Close();
    writer_.reset();
  }
}

void AudioMixer::StartRendering(std::unique_ptr<WavFileWriter> writer) {
  EnableRendering(false);
  writer_ = std::move(writer);
  renderingEnabled_ = writer_ != nullptr;
}

std::unique_ptr<WavFileWriter> AudioMixer::ReleaseWriter() {
  renderingEnabled_ = false;
  return std::move(writer_);
}
