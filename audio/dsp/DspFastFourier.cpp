#include "audio/dsp/DspFastFourier.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

struct TTables {
  // e^(+2 pi i k / 8192); an n-point transform steps through it 8192 / n at a time.
  std::vector<TComplex> roots;
  // The internal bin order of every size, built by doubling from two points.
  std::vector<std::vector<int>> order;  // index v: 2^(v + 1) points

  TTables() : roots(kMaxFFTPoints), order(13) {
    for (int k = 0; k < kMaxFFTPoints; ++k) {
      const double a = 2 * std::numbers::pi * k / kMaxFFTPoints;
      roots[k] = {float(std::cos(a)), float(std::sin(a))};
    }
    order[0] = {0, 1};
    int v = 1, f = 0;
    for (int s = 1; s < 13; ++s) {
      const std::vector<int>& prev = order[s - 1];
      const int m = int(prev.size());
      std::vector<int> p(2 * m);
      for (int i = 0; i < m; ++i) p[i] = p[i + m] = 2 * prev[i];
      v = 2 * v - f;
      f ^= 1;
      for (int i = v; i < v + m; ++i) p[i] += 1;
      order[s] = std::move(p);
    }
  }
};

const TTables& tables() {
  static const TTables t;
  return t;
}

// Radix-2 transform in natural order; sign +1 forward (positive exponent), -1 inverse.
void transform(TComplex* x, int n, int sign) {
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  const TComplex* roots = tables().roots.data();
  for (int len = 2; len <= n; len <<= 1) {
    const int half = len >> 1, step = kMaxFFTPoints / len;
    for (int start = 0; start < n; start += len) {
      for (int k = 0; k < half; ++k) {
        const TComplex w = roots[k * step];
        const float wi = sign > 0 ? w.im : -w.im;
        TComplex& a = x[start + k];
        TComplex& b = x[start + k + half];
        const float tr = b.re * w.re - b.im * wi, ti = b.re * wi + b.im * w.re;
        b = {a.re - tr, a.im - ti};
        a = {a.re + tr, a.im + ti};
      }
    }
  }
}

int sizeIndex(int n) {
  int v = 0;
  while ((2 << v) < n) ++v;
  return v;
}

}  // namespace

const int* FFTInternalOrder(int n) { return tables().order[sizeIndex(n)].data(); }

TDCFFT::TDCFFT()
    : fSwapBuffer(new TComplex[kMaxFFTPoints]()), fCplx(new TComplex[kMaxFFTPoints]()) {}

TDCFFT::~TDCFFT() = default;

void TDCFFT::FFT() {
  const int n = FFTSizeInt();
  TComplex* x = fCplx.get();
  transform(x, n, +1);
  if (!fReOrder) {
    const int* p = FFTInternalOrder(n);
    std::memcpy(fSwapBuffer.get(), x, sizeof(TComplex) * size_t(n));
    for (int k = 0; k < n; ++k) x[p[k]] = fSwapBuffer[k];
  }
}

void TDCFFT::IFFT() {
  const int n = FFTSizeInt();
  TComplex* x = fCplx.get();
  if (fScale) {
    const float s = 1.0f / float(n);
    for (int i = 0; i < n; ++i) x[i] = {x[i].re * s, x[i].im * s};
  }
  if (!fReOrder) {
    const int* p = FFTInternalOrder(n);
    std::memcpy(fSwapBuffer.get(), x, sizeof(TComplex) * size_t(n));
    for (int k = 0; k < n; ++k) x[k] = fSwapBuffer[p[k]];
  }
  transform(x, n, -1);
}

void TDCFFT::Flush() { std::memset(fCplx.get(), 0, sizeof(TComplex) * kMaxFFTPoints); }
