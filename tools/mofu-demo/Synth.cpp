/*
 * Builds each demo sound as a mono float buffer and writes such buffers as 16-bit PCM WAV files. A
 * sound is made by sizing a buffer, filling it from sines or noise, shaping and filtering it, and
 * calling Normalize last, so the earlier steps may go beyond -1..1. Break layers the finished
 * drums into one bar, and the pads run through Chord and Saw. Noise restarts from a fixed seed in
 * each call, so the results don't depend on call order.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace DemoSynth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic noise generator, so the committed samples are reproducible.
struct Noise {
  // Must not be zero: the shifts and XORs would then give zero for ever.
  uint32_t state = 0x12345678u;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

int Frames(double seconds) { return static_cast<int>(seconds * kRate); }

// A one-pole low-pass run over the samples; coefficient from a cutoff in Hz.
void LowPass(Samples& s, double cutoff) {
  // 2400 Hz gives about 0.495, so each frame moves y roughly half way to the input. A higher
  // cutoff brings a nearer to 1 and y follows more closely.
  double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
  double y = 0;
  for (float& x : s) {
    y += a * (x - y);
    x = static_cast<float>(y);
  }
}

void HighPass(Samples& s, double cutoff) {
  double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
  double low = 0;
  for (float& x : s) {
    low += a * (x - low);
    x = static_cast<float>(x - low);
  }
}

void Normalize(Samples& s, float peak) {
  float max = 0;
  for (float x : s) {
    max = std::max(max, std::fabs(x));
  }
  if (max > 0) {
    for (float& x : s) {
      x *= peak / max;
    }
  }
}

// Band-limited saw by additive synthesis, phase in cycles.
double Saw(double phase, double frequency) {
  // Harmonics stop at half the sample rate, as higher ones would alias: 220.5 Hz gets 50. The cap
  // of 64 limits the work for tones below about 172 Hz.
  int harmonics = static_cast<int>(kRate / 2.0 / frequency);
  double value = 0;
  for (int k = 1; k <= harmonics && k <= 64; k++) {
    value += std::sin(2.0 * kPi * k * phase) / k;
  }
  return value * (2.0 / kPi);
}

// Seconds of the generator's noise from a given seed.
Samples NoiseBurst(double seconds, uint32_t seed) {
  Samples s(Frames(seconds));
  Noise noise;
  noise.state = seed;
  for (float& x : s) {
    x = noise.Next();
  }
  return s;
}

// High-passed noise with an exponential decay (per second).
Samples Hat(double seconds, uint32_t seed, double highPass, double decay, float peak) {
  Samples s = NoiseBurst(seconds, seed);
  HighPass(s, highPass);
  for (size_t i = 0; i < s.size(); i++) {
    s[i] *= static_cast<float>(std::exp(-static_cast<double>(i) / kRate * decay));
  }
  Normalize(s, peak);
  return s;
}

// Adds to what is already there and drops whatever runs past the end of into, so a late hit is cut
// at the bar line. at must not be negative.
void Mix(Samples& into, const Samples& add, int at, float gain) {
  for (size_t i = 0; i < add.size() && at + i < into.size(); i++) {
    into[at + i] += add[i] * gain;
  }
}

} // namespace

Samples Kick() {
  Samples s(Frames(0.45));
  double phase = 0;
  for (size_t i = 0; i < s.size(); i++) {
    double t = static_cast<double>(i) / kRate;
    double frequency = 48.0 + 130.0 * std::exp(-t * 28.0);
    // The phase is summed frame by frame because the pitch drops from 178 Hz towards 48 Hz; sin(2
    // pi f t) with a changing f would give a different pitch curve.
    phase += frequency / kRate;
    double body = std::sin(2.0 * kPi * phase) * std::exp(-t * 7.0);
    double click = (i < 60) ? (1.0 - i / 60.0) * 0.5 : 0.0;
    s[i] = static_cast<float>(std::tanh(1.6 * (body + click)));
  }
  Normalize(s, 0.95f);
  return s;
}

Samples Snare() {
  Samples s(Frames(0.3));
  Noise noise;
  Samples rattle(s.size());
  for (float& x : rattle) {
    x = noise.Next();
  }
  HighPass(rattle, 1500);
  for (size_t i = 0; i < s.size(); i++) {
    double t = static_cast<double>(i) / kRate;
    double tone = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t * 30.0);
    s[i] = static_cast<float>(0.6 * tone + 0.8 * rattle[i] * std::exp(-t * 14.0));
  }
  Normalize(s, 0.9f);
  return s;
}

Samples ClosedHat() { return Hat(0.08, 0xCAFEBABEu, 6000, 55.0, 0.7f); }

Samples OpenHat() { return Hat(0.4, 0xB16B00B5u, 5000, 9.0, 0.6f); }

Samples Clap() {
  Samples s = NoiseBurst(0.35, 0x0DDBA11u);
  HighPass(s, 900);
  LowPass(s, 5000);
  for (size_t i = 0; i < s.size(); i++) {
    double t = static_cast<double>(i) / kRate;
    // Three quick bursts, then the tail.
    double env = 0;
    for (double start : {0.0, 0.011, 0.022}) {
      if (t >= start) {
        // The largest burst wins instead of the sum, so overlapping bursts don't pile up: the
        // first is still at about 0.27 when the second starts.
        env = std::max(env, std::exp(-(t - start) * 120.0));
      }
    }
    // The comparison acts as 0 or 1 and holds the tail back until 22 ms; before that its
    // exponential would exceed 0.6 and fill the gaps between the bursts.
    env = std::max(env, 0.6 * std::exp(-(t - 0.022) * 16.0) * (t >= 0.022));
    s[i] *= static_cast<float>(env);
  }
  Normalize(s, 0.85f);
  return s;
}

Samples Break(int bpm) {
  double step = 60.0 / bpm / 4.0; // a sixteenth
  Samples bar(Frames(step * 16));
  Samples kick = Kick(), snare = Snare(), hat = ClosedHat(), open = OpenHat();
  // A syncopated break: K . h K S . h . . K h . S . h O
  const char* pattern = "K.hKS.h..KhkS.hO";
  for (int i = 0; i < 16; i++) {
    // Counted from the start of the bar, so rounding doesn't add up: at 120 bpm step 4 lands on
    // 11025, where four rounded steps would give 11024.
    int at = Frames(step * i);
    switch (pattern[i]) {
    case 'K':
      Mix(bar, kick, at, 0.9f);
      break;
    case 'k':
      Mix(bar, kick, at, 0.5f);
      break;
    case 'S':
      Mix(bar, snare, at, 0.8f);
      break;
    case 'h':
      Mix(bar, hat, at, 0.5f);
      break;
    case 'O':
      Mix(bar, open, at, 0.45f);
      break;
    default:
      // Reached for '.', which is a very quiet hat and not a rest.
      Mix(bar, hat, at, 0.2f);
      break;
    }
  }
  for (float& x : bar) {
    x = static_cast<float>(std::tanh(1.3 * x));
  }
  Normalize(bar, 0.9f);
  return bar;
}

Samples SawCycle() {
  // 100 frames per cycle: 220.5 Hz at 22050 Hz.
  Samples s(100);
  for (size_t i = 0; i < s.size(); i++) {
    s[i] = static_cast<float>(Saw(static_cast<double>(i) / s.size(), 220.5));
  }
  Normalize(s, 0.8f);
  return s;
}

namespace {

// A chord of detuned saws: each interval (semitones above middle C) gets two voices a few
// cents apart, with a slow attack.
Samples Chord(const std::vector<int>& intervals) {
  Samples s(Frames(2.2));
  const double base = 261.625565;
  struct Voice {
    double frequency, phase, gain;
  };
  std::vector<Voice> voices;
  for (size_t i = 0; i < intervals.size(); i++) {
    double f = base * std::pow(2.0, intervals[i] / 12.0);
    double gain = intervals[i] < 0 ? 0.7 : 1.0;
    // The pair sits about 6 cents above and below the note, so it beats slowly, near 1.8 times a
    // second at middle C. The start phases differ so that the voices don't begin in step.
    voices.push_back({f * 1.0035, 0.13 * i, gain});
    voices.push_back({f * 0.9965, 0.57 + 0.11 * i, gain});
  }
  for (size_t i = 0; i < s.size(); i++) {
    double t = static_cast<double>(i) / kRate;
    double value = 0;
    for (Voice& v : voices) {
      v.phase += v.frequency / kRate;
      value += v.gain * Saw(v.phase, v.frequency);
    }
    s[i] = static_cast<float>(value * std::min(1.0, t / 0.35));
  }
  LowPass(s, 2400);
  Normalize(s, 0.7f);
  return s;
}

} // namespace

Samples PadMinor() { return Chord({-12, 0, 3, 7}); }
Samples PadMajor() { return Chord({-12, 0, 4, 7}); }

Samples SquareLead() {
  // Middle C, a soft square from odd harmonics, steady so it can loop anywhere after 0.05 s.
  Samples s(Frames(0.6));
  const double base = 261.625565;
  for (size_t i = 0; i < s.size(); i++) {
    double t = static_cast<double>(i) / kRate;
    double value = 0;
    for (int k = 1; k <= 15; k += 2) {
      value += std::sin(2.0 * kPi * k * base * t) / k;
    }
    double attack = std::min(1.0, t / 0.01);
    s[i] = static_cast<float>(value * attack);
  }
  LowPass(s, 4000);
  Normalize(s, 0.7f);
  return s;
}

Samples Bell() {
  Samples s(Frames(1.6));
  const double carrier = 523.251131; // C an octave above middle C
  for (size_t i = 0; i < s.size(); i++) {
    double t = static_cast<double>(i) / kRate;
    double index = 2.5 * std::exp(-t * 3.0);
    double modulator = std::sin(2.0 * kPi * carrier * 3.5 * t);
    s[i] = static_cast<float>(std::sin(2.0 * kPi * carrier * t + index * modulator) *
                              std::exp(-t * 2.2));
  }
  Normalize(s, 0.7f);
  return s;
}

Samples Pluck() {
  // Karplus-Strong at middle C.
  const int period = static_cast<int>(kRate / 261.625565 + 0.5);
  Samples s(Frames(0.9));
  Noise noise;
  noise.state = 0xFEEDFACEu;
  std::vector<float> line(period);
  for (float& x : line) {
    x = noise.Next();
  }
  for (size_t i = 0; i < s.size(); i++) {
    int k = static_cast<int>(i % period);
    float next = line[(k + 1) % period];
    s[i] = line[k];
    // Each pass averages a frame with its neighbour and loses 0.4%, so high tones die first. The
    // old value must reach s before it is overwritten here.
    line[k] = 0.996f * 0.5f * (line[k] + next);
  }
  LowPass(s, 5000);
  Normalize(s, 0.8f);
  return s;
}

bool WriteWav(const std::string& path, const Samples& samples, int rate) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  auto u32 = [&](uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, file);
  };
  auto u16 = [&](uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, file);
  };
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, file);
  // Counts the bytes after this field: 100 samples are 200 data bytes, so 236, in a file of 244.
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, file);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, file);
  u32(dataBytes);
  for (float x : samples) {
    // Clamping first keeps the rounded value within -32767..32767, so the cast to 16 bits can't
    // wrap.
    float clamped = std::max(-1.0f, std::min(1.0f, x));
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))));
  }
  bool ok = std::ferror(file) == 0;
  // fclose comes first so that the file is closed even after a write error, and its own result
  // counts because it flushes buffered bytes.
  return std::fclose(file) == 0 && ok;
}

} // namespace DemoSynth
