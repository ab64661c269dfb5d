#pragma once
// Window functions and the block matching of the DSP code; the sample clipping and the processor
// features it uses come from the foundation.
#include <cmath>
#include <cstdint>
#include "audio/dsp/DspConst.h"
#include "foundation/numeric/CpuFeatures.h"
#include "foundation/numeric/SampleClip.h"

float ApplyWindow(int index, int size, TWindowMode mode, float value);

inline float Magnitude(float a, float b) { return float(std::sqrt(double(a) * a + double(b) * b)); }

// Nearest integer, halves to the even neighbour.
inline std::int64_t Round(double x) { return std::llrint(x); }

// Of the offsets first..last, the one at which a block best continues a reference block: the
// normalised correlation of every other of `frames` frames, all channels (ties: the first).
// ref(k, c) and at(offset, k, c) give sample c of frame k.
template <class Ref, class At>
int BestMatchingOffset(int first, int last, int frames, int channels, Ref ref, At at) {
  double best = -2;
  int bestOffset = first;
  for (int offset = first; offset <= last; ++offset) {
    double xy = 0, xx = 0, yy = 0;
    for (int k = 0; k < frames; k += 2)
      for (int c = 0; c < channels; ++c) {
        const double x = ref(k, c), y = at(offset, k, c);
        xy += x * y, xx += x * x, yy += y * y;
      }
    const double score = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
    if (score > best + 1e-9) best = score, bestOffset = offset;
  }
  return bestOffset;
}
