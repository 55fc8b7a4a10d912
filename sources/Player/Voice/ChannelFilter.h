// The resonant filter state of one song channel, shared by whatever instrument plays on the
// channel: the histories of both audio channels and the coefficient cache. Render thread,
// under the mixing lock; reset by the instrument bank when playback starts.
#pragma once

#include <cstdint>

struct FilterHistory {
  int32_t low = 0;  // L, path units
  int32_t band = 0; // B, path units
  int32_t high = 0; // H, path units
};

// Filter characters ("filter mode").
enum VoiceFilterMode { kFilterOriginal = 0, kFilterBassy = 1, kFilterScream = 2 };

class ChannelFilter {
public:
  static constexpr int32_t kInitialCutoff = 0x8000;
  static constexpr int32_t kInitialK = 0x9C40000;

  // Makes the coefficients for cutoff c and resonance r (both Q15), blend type t (0-255);
  // bassy selects the exponential cutoff curve. f and q are remade only when c or r differ
  // from the values they were last made from.
  void Compute(int32_t cutoff, int32_t resonance, int32_t type, bool bassy);

  // Back to the start-of-playback coefficients in the manner of the cache: f and the cached
  // cutoff only when that cutoff is not 0x8000, q and the cached resonance only when that
  // resonance is not 0, K and m always. The histories are kept.
  void ResetCoefficients();

  FilterHistory history[2];              // per audio channel: 0 first (right), 1 second (left)
  int32_t cachedCutoff = kInitialCutoff; // Q15
  int32_t cachedResonance = 0;           // Q15
  int32_t f = 0x8000;                    // Q15 frequency coefficient
  int32_t q = 0;                         // Q15 feedback of the band history
  int32_t k = kInitialK;                 // Q15 drive of the scream character (100.0-5000.0)
  int32_t m = 0;                         // Q15 blend of the direct signal
  // Blocks of frames that the voice loops filter in the cut form before they try the wide
  // one again, after the wide one was out of its range (it gives the same integers either way).
  int32_t wideHold = 0;
};
