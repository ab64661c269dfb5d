#pragma once
// Window functions, clipping into sample formats, packed 24-bit samples and the processor
// features that choose the SIMD variants of the DSP code.
#include <cmath>
#include <cstdint>
#include "audio/dsp/DspConst.h"

float ApplyWindow(int index, int size, TWindowMode mode, float value);

inline std::int32_t Int24ToInteger(std::int32_t packed) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(packed) << 8) >> 8;
}
inline void IntegerToInt24(std::int32_t value, std::uint8_t* dest) {
  dest[0] = std::uint8_t(value);
  dest[1] = std::uint8_t(value >> 8);
  dest[2] = std::uint8_t(value >> 16);
}

inline std::int8_t ClipShortInt(std::int32_t v) { return std::int8_t(v < -128 ? -128 : v > 127 ? 127 : v); }
inline std::int16_t ClipSmallInt(std::int32_t v) { return std::int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
inline std::int32_t ClipInt24(std::int32_t v) { return v < -8388608 ? -8388608 : v > 8388607 ? 8388607 : v; }
// The lowest value is -2147483647, not -2147483648.
inline std::int32_t ClipInteger(std::int64_t v) {
  return std::int32_t(v < -2147483647LL ? -2147483647LL : v > 2147483647LL ? 2147483647LL : v);
}
// NaN clips to 0, so a broken value never reaches an integer conversion.
inline float ClipFloat(float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : (v == v ? v : 0.0f); }
inline std::int32_t ClipWord(std::int32_t v) { return v < 0 ? 0 : v > 65535 ? 65535 : v; }
inline float Magnitude(float a, float b) { return float(std::sqrt(double(a) * a + double(b) * b)); }
inline bool IsAligned16(const void* p) { return p && (reinterpret_cast<std::uintptr_t>(p) & 15) == 0; }

// Nearest integer, halves to the even neighbour.
inline std::int64_t Round(double x) { return std::llrint(x); }

struct TCPUFeatures {
  bool HasMMX = false, HasMMXExt = false, HasSSE = false, HasSSE2 = false, HasSSE3 = false;
  bool Has3DNow = false, Has3DNowExt = false, Has64Bit = false;
};
// Detected once, at first use.
const TCPUFeatures& CPUFeatures();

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
