// A sample voice with its channel state and a generated sample, rendered into buffers with
// guard frames on both sides. Tests only.
#pragma once

#include "Foundation/FourCC.h"
#include "Foundation/Q15.h"
#include "Player/Voice/SampleVoice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct VoiceRig {
  static constexpr int kGuardFrames = 16;
  static constexpr int32_t kCanary = 0x5A5A5A5A;

  std::unique_ptr<ChannelState> channel = std::make_unique<ChannelState>();
  std::unique_ptr<SampleVoice> voice = std::make_unique<SampleVoice>();
  std::vector<int16_t> frames;
  VoiceSource source;
  VoiceNoteSettings note;
  VoiceRenderSettings render;
  float outputRate = 44100.0f;

  void SetSample(std::vector<int16_t> data, int channels, int rate = 44100) {
    frames = std::move(data);
    source.frames = frames.data();
    source.channels = channels;
    source.size = static_cast<int32_t>(frames.size()) / channels;
    source.rate = rate;
    note.loopEnd = source.size;
  }

  bool Start(int noteNumber, bool newInstrument = true) {
    render.loopMode = note.loopMode;
    return voice->Start(*channel, source, note, noteNumber, newInstrument, outputRate,
                        render.framesPerTableTick);
  }

  void Command(const char (&code)[5], uint16_t parameter) {
    voice->ProcessCommand(*channel, FourCC(code), parameter, render);
  }

  // Renders size frames; the guards around the buffer must survive. Returns 2 x size values
  // (all zero when the voice wrote nothing).
  std::vector<int32_t> Render(int size, bool updateTick = true, bool* sounded = nullptr) {
    std::vector<int32_t> buffer(2 * (size + 2 * kGuardFrames), kCanary);
    const bool result =
        voice->Render(*channel, buffer.data() + 2 * kGuardFrames, size, updateTick, render);
    for (int i = 0; i < 2 * kGuardFrames; i++) {
      EXPECT_EQ(buffer[i], kCanary) << "guard before the buffer, value " << i;
      EXPECT_EQ(buffer[buffer.size() - 1 - i], kCanary) << "guard after the buffer, value " << i;
    }
    if (sounded != nullptr) {
      *sounded = result;
    }
    std::vector<int32_t> out(buffer.begin() + 2 * kGuardFrames,
                             buffer.begin() + 2 * kGuardFrames + 2 * size);
    if (!result) {
      std::fill(out.begin(), out.end(), 0);
    }
    return out;
  }

  // Renders size frames as a mixing node takes them, at a Q15 gain and mono when monoAllowed,
  // and returns what the node makes of them: 2 x size values, the gain applied and mono frames
  // spread to both sides (all zero when the voice wrote nothing).
  std::vector<int32_t> RenderFor(int size, bool updateTick, int32_t gain, bool monoAllowed,
                                 bool* sounded = nullptr) {
    std::vector<int32_t> buffer(2 * (size + 2 * kGuardFrames), kCanary);
    MixForm form;
    form.gain = gain;
    form.mono = monoAllowed;
    const bool result = voice->Render(*channel, buffer.data() + 2 * kGuardFrames, size,
                                      updateTick, render, &form);
    for (int i = 0; i < 2 * kGuardFrames; i++) {
      EXPECT_EQ(buffer[i], kCanary) << "guard before the buffer, value " << i;
      EXPECT_EQ(buffer[buffer.size() - 1 - i], kCanary) << "guard after the buffer, value " << i;
    }
    EXPECT_TRUE(monoAllowed || !form.mono);
    if (sounded != nullptr) {
      *sounded = result;
    }
    std::vector<int32_t> out(2 * size, 0);
    if (result) {
      const int32_t* values = buffer.data() + 2 * kGuardFrames;
      for (int i = 0; i < 2 * size; i++) {
        out[i] = Q15::Mul(form.mono ? values[i / 2] : values[i], form.gain);
      }
    }
    return out;
  }
};
