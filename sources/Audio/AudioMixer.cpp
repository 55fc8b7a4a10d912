// Summing node of the mixing graph; see the header for threads.
#include "Audio/AudioMixer.h"

#include "Audio/WavFileWriter.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"
#include "System/System.h"

#include <cstring>

AudioMixer::AudioMixer(const char* name) : T_SimpleList<AudioModule>(false), name_(name) {}

AudioMixer::~AudioMixer() {
  EnableRendering(false);
  SYS_FREE(scratch_);
}

bool AudioMixer::EnsureScratch(int frameCount) {
  if (frameCount <= scratchFrames_) {
    return true;
  }
  if (scratchFailed_) {
    return false;
  }
  SYS_FREE(scratch_);
  scratch_ = static_cast<int32_t*>(SYS_MALLOC(static_cast<size_t>(frameCount) * 8));
  if (scratch_ == nullptr) {
    // Logged once; the node goes on with the children that render in place.
    scratchFrames_ = 0;
    scratchFailed_ = true;
    Trace::Error("Out of memory for the mix of %s", name_.c_str());
    return false;
  }
  scratchFrames_ = frameCount;
  return true;
}

bool AudioMixer::Render(int32_t* buffer, int frameCount) {
  bool hasSound = false;
  const int count = frameCount * 2;
  for (Node* node = Head(); node != nullptr; node = node->next) {
    AudioModule* child = node->item;
    if (!hasSound) {
      hasSound = child->Render(buffer, frameCount);
      continue;
    }
    if (!EnsureScratch(frameCount)) {
      break;
    }
    if (child->Render(scratch_, frameCount)) {
      for (int i = 0; i < count; i++) {
        // Sums wrap like the 32-bit additions they are; saturation happens at the output.
        buffer[i] = static_cast<int32_t>(static_cast<uint32_t>(buffer[i]) +
                                         static_cast<uint32_t>(scratch_[i]));
      }
    }
  }
  if (hasSound && volume_ != kUnityGain) {
    const int32_t volume = volume_;
    for (int i = 0; i < count; i++) {
      buffer[i] = MultiplyQ15(buffer[i], volume);
    }
  }
  if (renderingEnabled_ && writer_ != nullptr) {
    if (!hasSound) {
      std::memset(buffer, 0, static_cast<size_t>(frameCount) * 8);
    }
    writer_->AddBuffer(buffer, frameCount);
  }
  return hasSound;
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
