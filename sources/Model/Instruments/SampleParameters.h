// The values of a sample instrument's parameters, kept by the instrument as they change, so
// that the engine reads plain fields on every note and render instead of searching the
// variable list. Written on the thread that changes a parameter (the main thread, under the
// mixing lock while playing); read on the render thread.
#pragma once

#include "Model/Instruments/InstrumentVariables.h"

#include <cstdint>

struct SampleParameters {
  int32_t volume = 0x80;
  int32_t interpolation = INT_LINEAR;
  int32_t crush = 16;
  int32_t crushDrive = 0xFF;
  int32_t downsample = 0;
  int32_t rootNote = 0x3C;
  int32_t fineTune = 0x7F;
  int32_t pan = 0x7F;
  int32_t filterCut = 0xFF;
  int32_t filterRes = 0;
  int32_t filterType = 0;
  int32_t filterMode = FM_ORIGINAL;
  int32_t attenuate = 0xFF;
  int32_t start = 0; // frames
  int32_t loopMode = LM_NONE;
  int32_t slices = 1;
  int32_t loopStart = 0; // frames
  int32_t end = 0;       // frames
  int32_t table = -1;
  bool tableAutomation = false;
  int32_t feedbackTune = 0xB0;
  int32_t feedbackMix = 0;

  // Takes the value of the parameter with that code; other codes are ignored.
  void Take(uint32_t id, int32_t value);
};
