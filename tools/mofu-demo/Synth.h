// Sample synthesis for the demo song: drums, basses, pads and leads made from plain
// oscillators, noise and envelopes, written as 16-bit mono WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DemoSynth {

constexpr int kRate = 22050;

using Samples = std::vector<float>;

Samples Kick();
Samples Snare();
Samples ClosedHat();
Samples OpenHat();
Samples Clap();
// A one-bar drum break at the given tempo, for the slicer.
Samples Break(int bpm);
// One cycle of a band-limited saw, for the oscillator loop mode.
Samples SawCycle();
// Sustained detuned-saw chords on middle C, minor and major, steady after half a second.
Samples PadMinor();
Samples PadMajor();
// A soft square lead, loopable.
Samples SquareLead();
// A bell: two-operator FM with a long decay.
Samples Bell();
// A short plucked string.
Samples Pluck();

// Writes samples (clamped to -1..1) as a 16-bit mono WAV file; false on failure.
bool WriteWav(const std::string& path, const Samples& samples, int rate = kRate);

} // namespace DemoSynth
