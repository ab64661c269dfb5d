/*
 * Runs a radix-2 transform over tables that are built once and then only read. FFT and IFFT both
 * work on the buffer that Complex hands out; the swap buffer is used just to permute bins when
 * ReOrder is off. In that mode FFT scatters its result through the order table and IFFT gathers
 * through the same table before transforming, so the two undo each other.
 */
#include "audio/dsp/DspFastFourier.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

struct TTables {
  // e^(+2 pi i k / len) for k < len / 2, stage by stage: the roots of a len-point stage start at
  // index len / 2, so every stage reads its roots in a row.
  std::vector<TComplex> stageRoots;
  // The internal bin order of every size, built by doubling from two points.
  std::vector<std::vector<int>> order;  // index v: 2^(v + 1) points
  // Bit-reversed index of every size.
  std::vector<std::vector<std::uint16_t>> reversed;

  TTables() : stageRoots(kMaxFFTPoints), order(13), reversed(13) {
    // Slot 0 stays unused. The 8-point stage, for example, has its roots at 4 to 7, with angles 0,
    // pi/4, pi/2 and 3 pi/4.
    for (int half = 1; half < kMaxFFTPoints; half <<= 1)
      for (int k = 0; k < half; ++k) {
        const double a = std::numbers::pi * k / half;
        stageRoots[std::size_t(half + k)] = {float(std::cos(a)), float(std::sin(a))};
      }
    order[0] = {0, 1};
    int v = 1, f = 0;
    for (int s = 1; s < 13; ++s) {
      const std::vector<int>& prev = order[s - 1];
      const int m = int(prev.size());
      std::vector<int> p(2 * m);
      // Both halves get the doubled previous order, then a run of m consecutive entries gets 1
      // added. Such a run meets each pair i, i + m exactly once, so one of the two becomes odd and
      // the result is a permutation: {0, 1} gives {0, 2, 0, 2}, then {0, 2, 1, 3}.
      for (int i = 0; i < m; ++i) p[i] = p[i + m] = 2 * prev[i];
      v = 2 * v - f;
      f ^= 1;
      for (int i = v; i < v + m; ++i) p[i] += 1;
      order[s] = std::move(p);
    }
    for (int s = 0; s < 13; ++s) {
      const int n = 2 << s;
      std::vector<std::uint16_t>& r = reversed[s];
      r.resize(std::size_t(n));
      for (int i = 0; i < n; ++i) {
        int j = 0;
        // Mirrors the bits from both ends: for 8 points, index 3 (011) becomes 6 (110).
        for (int b = 1, m = n >> 1; m; b <<= 1, m >>= 1)
          if (i & b) j |= m;
        r[std::size_t(i)] = std::uint16_t(j);
      }
    }
  }
};

const TTables& tables() {
  // Built on first use; the language guarantees a single initialisation even with several threads.
  static const TTables t;
  return t;
}

// Inverse of 2 << v: 1024 gives 9. A size that is not a power of two would select the next larger
// table.
int sizeIndex(int n) {
  int v = 0;
  while ((2 << v) < n) ++v;
  return v;
}

// Radix-2 transform in natural order; Sign +1 forward (positive exponent), -1 inverse. The first
// two stages run as one pass of four-point butterflies, whose roots are 1 and +-i.
template <int Sign>
void transform(TComplex* x, int n) {
  const TTables& t = tables();
  const std::uint16_t* rev = t.reversed[std::size_t(sizeIndex(n))].data();
  // The comparison swaps each pair once; without it the second visit would undo the first.
  for (int i = 1; i < n; ++i)
    if (i < rev[i]) std::swap(x[i], x[rev[i]]);
  int len = 2;
  if (n >= 4) {
    for (int s = 0; s < n; s += 4) {
      const TComplex a = x[s], b = x[s + 1], c = x[s + 2], d = x[s + 3];
      const TComplex ab0{a.re + b.re, a.im + b.im}, ab1{a.re - b.re, a.im - b.im};
      const TComplex cd0{c.re + d.re, c.im + d.im}, cd1{c.re - d.re, c.im - d.im};
      // cd1 times Sign * i.
      const TComplex r{-Sign * cd1.im, Sign * cd1.re};
      x[s] = {ab0.re + cd0.re, ab0.im + cd0.im};
      x[s + 2] = {ab0.re - cd0.re, ab0.im - cd0.im};
      x[s + 1] = {ab1.re + r.re, ab1.im + r.im};
      x[s + 3] = {ab1.re - r.re, ab1.im - r.im};
    }
    // Stages 2 and 4 are done. Two points skip this pass and start the loops below at length 2.
    len = 8;
  }
  // Two stages per pass while two remain: four loads and stores per four points instead of eight.
  for (; 2 * len <= n; len <<= 2) {
    // One pass does stage len and stage 2 * len. The first uses the roots at h for both halves of
    // the block; the second uses those at len, with k + h for its upper half. 1024 points take 8
    // with 16, 32 with 64, 128 with 256 and 512 with 1024.
    const int h = len >> 1;
    const TComplex* wa = t.stageRoots.data() + h;
    const TComplex* wb = t.stageRoots.data() + len;
    for (int start = 0; start < n; start += 2 * len) {
      TComplex* p0 = x + start;
      TComplex* p1 = p0 + h;
      TComplex* p2 = p0 + len;
      TComplex* p3 = p2 + h;
      for (int k = 0; k < h; ++k) {
        const float ar = wa[k].re, ai = Sign * wa[k].im;
        const float br = wb[k].re, bi = Sign * wb[k].im;
        const float cr = wb[k + h].re, ci = Sign * wb[k + h].im;
        // All four points are read into locals before any is stored, since the results go back to
        // the same places.
        const float t1r = p1[k].re * ar - p1[k].im * ai, t1i = p1[k].re * ai + p1[k].im * ar;
        const float t3r = p3[k].re * ar - p3[k].im * ai, t3i = p3[k].re * ai + p3[k].im * ar;
        const float a0r = p0[k].re + t1r, a0i = p0[k].im + t1i, a1r = p0[k].re - t1r, a1i = p0[k].im - t1i;
        const float a2r = p2[k].re + t3r, a2i = p2[k].im + t3i, a3r = p2[k].re - t3r, a3i = p2[k].im - t3i;
        const float u2r = a2r * br - a2i * bi, u2i = a2r * bi + a2i * br;
        const float u3r = a3r * cr - a3i * ci, u3i = a3r * ci + a3i * cr;
        p0[k] = {a0r + u2r, a0i + u2i};
        p2[k] = {a0r - u2r, a0i - u2i};
        p1[k] = {a1r + u3r, a1i + u3i};
        p3[k] = {a1r - u3r, a1i - u3i};
      }
    }
  }
  // At most one stage is left here: for 2 points, or when the number of stages is odd, as with 8
  // or 2048 points.
  for (; len <= n; len <<= 1) {
    const int half = len >> 1;
    const TComplex* w = t.stageRoots.data() + half;
    for (int start = 0; start < n; start += len) {
      TComplex* a = x + start;
      TComplex* b = a + half;
      for (int k = 0; k < half; ++k) {
        const float wr = w[k].re, wi = Sign * w[k].im;
        const float tr = b[k].re * wr - b[k].im * wi, ti = b[k].re * wi + b[k].im * wr;
        // b is written first because both results need the old a[k].
        b[k] = {a[k].re - tr, a[k].im - ti};
        a[k] = {a[k].re + tr, a[k].im + ti};
      }
    }
  }
}

}  // namespace

// The array belongs to the shared tables: it lives as long as they do and must not be freed by the
// caller.
const int* FFTInternalOrder(int n) { return tables().order[sizeIndex(n)].data(); }

// Both buffers have the maximum size, so a change of size never moves the pointer returned by
// Complex.
TDCFFT::TDCFFT()
    : fSwapBuffer(new TComplex[kMaxFFTPoints]()), fCplx(new TComplex[kMaxFFTPoints]()) {}

TDCFFT::~TDCFFT() = default;

void TDCFFT::FFT() {
  const int n = FFTSizeInt();
  TComplex* x = fCplx.get();
  transform<+1>(x, n);
  if (!fReOrder) {
    const int* p = FFTInternalOrder(n);
    std::memcpy(fSwapBuffer.get(), x, sizeof(TComplex) * size_t(n));
    // Scatters from a copy, because writing in place would overwrite bins not yet moved.
    for (int k = 0; k < n; ++k) x[p[k]] = fSwapBuffer[k];
  }
}

void TDCFFT::IFFT() {
  const int n = FFTSizeInt();
  TComplex* x = fCplx.get();
  if (fScale) {
    // Only the inverse scales. With Scale on, FFT followed by IFFT returns the input; with it off,
    // the result is n times as large.
    const float s = 1.0f / float(n);
    for (int i = 0; i < n; ++i) x[i] = {x[i].re * s, x[i].im * s};
  }
  if (!fReOrder) {
    const int* p = FFTInternalOrder(n);
    std::memcpy(fSwapBuffer.get(), x, sizeof(TComplex) * size_t(n));
    for (int k = 0; k < n; ++k) x[k] = fSwapBuffer[p[k]];
  }
  transform<-1>(x, n);
}

void TDCFFT::Flush() { std::memset(fCplx.get(), 0, sizeof(TComplex) * kMaxFFTPoints); }
