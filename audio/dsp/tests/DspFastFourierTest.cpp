/*
 * Checks the fast Fourier transform against a directly summed DFT, its own inverse and inputs
 * whose spectrum is known by hand. A TDCFFT works in place: a test writes to the buffer behind
 * Complex(), calls FFT() or IFFT() and reads the result from the same buffer. The forward
 * transform has a positive exponent and no scaling; the inverse divides by N while Scale() is on.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>
#include "audio/dsp/DspFastFourier.h"

namespace {

// Bins 0, step, 2 step, ... of the direct sum (step 1 below 1024 points, so every bin).
std::vector<std::complex<double>> naiveDft(const TComplex* x, int n, int sign, int step) {
  // Bins that the step skips stay zero, so a caller may compare only multiples of the same step.
  std::vector<std::complex<double>> y(static_cast<size_t>(n));
  for (int k = 0; k < n; k += step)
    for (int j = 0; j < n; ++j)
      y[size_t(k)] += std::complex<double>(x[j].re, x[j].im) *
                      std::polar(1.0, sign * 2 * std::numbers::pi * double(j) * k / n);
  return y;
}

TEST(DCFFT, NewComponent) {
  TDCFFT f;
  EXPECT_EQ(f.FFTSizeInt(), 512);
  EXPECT_TRUE(f.ReOrder());
  EXPECT_TRUE(f.Scale());
  for (int i = 0; i < kMaxFFTPoints; ++i) ASSERT_TRUE(f.Complex()[i].re == 0 && f.Complex()[i].im == 0);
  // An index beyond fts8192 gives the largest size instead of being refused.
  f.SetFFTSize(20);
  EXPECT_EQ(f.FFTSizeInt(), 8192);
}

TEST(DCFFT, EqualsTheDftAtEverySizeAndRoundTrips) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int v = fts2; v <= fts8192; ++v) {
    TDCFFT f;
    f.SetFFTSize(v);
    const int n = f.FFTSizeInt();
    std::vector<TComplex> in(static_cast<size_t>(n));
    for (TComplex& c : in) c = {u(gen), u(gen)};
    std::copy(in.begin(), in.end(), f.Complex());
    f.FFT();
    // The direct sum costs n products for each bin, so large sizes are sampled: 8192 points give
    // step 33, about 250 bins. The step is odd at these sizes, so odd and even bins both get
    // checked.
    const int step = n < 1024 ? 1 : n / 256 + 1;
    const auto want = naiveDft(in.data(), n, +1, step);
    double err = 0, scale = 0;
    for (int k = 0; k < n; k += step) {
      err = std::max(err, std::abs(std::complex<double>(f.Complex()[k].re, f.Complex()[k].im) - want[size_t(k)]));
      scale = std::max(scale, std::abs(want[size_t(k)]));
    }
    EXPECT_LT(err, 2e-5 * scale * std::log2(n) + 1e-5) << n << " points";
    f.IFFT();
    for (int i = 0; i < n; ++i) {
      ASSERT_NEAR(f.Complex()[i].re, in[size_t(i)].re, 1e-4) << n << " points, entry " << i;
      ASSERT_NEAR(f.Complex()[i].im, in[size_t(i)].im, 1e-4) << n << " points, entry " << i;
    }
  }
}

TEST(DCFFT, ImpulsesAndRotations) {
  TDCFFT f;
  f.SetFFTSize(fts64);
  const int n = 64;
  f.Complex()[0] = {1, 0};
  f.FFT();
  for (int k = 0; k < n; ++k) ASSERT_TRUE(std::abs(f.Complex()[k].re - 1) < 1e-6 && std::abs(f.Complex()[k].im) < 1e-6);
  for (int sign : {+1, -1}) {
    for (int i = 0; i < n; ++i) {
      const double a = 2 * std::numbers::pi * i / n;
      f.Complex()[i] = {float(std::cos(a)), float(sign * std::sin(a))};
    }
    f.FFT();
    // Bin k sums exp(2 pi i (sign + k) j / n) over j, which is n only where sign + k is a multiple
    // of n: k = 63 for sign +1, k = 1 for sign -1.
    const int peak = sign > 0 ? n - 1 : 1;
    for (int k = 0; k < n; ++k)
      EXPECT_NEAR(f.Complex()[k].re, k == peak ? n : 0, 1e-3) << "sign " << sign << " bin " << k;
  }
}

TEST(DCFFT, InternalOrderWithoutReordering) {
  EXPECT_EQ(std::vector<int>(FFTInternalOrder(4), FFTInternalOrder(4) + 4), (std::vector<int>{0, 2, 1, 3}));
  // Not plain bit reversal, which would be 0 4 2 6 1 5 3 7: entries 6 and 7 change places.
  EXPECT_EQ(std::vector<int>(FFTInternalOrder(8), FFTInternalOrder(8) + 8), (std::vector<int>{0, 4, 2, 7, 1, 5, 3, 6}));
  EXPECT_EQ(std::vector<int>(FFTInternalOrder(16), FFTInternalOrder(16) + 16),
            (std::vector<int>{0, 8, 4, 14, 2, 10, 7, 13, 1, 9, 5, 15, 3, 11, 6, 12}));
  TDCFFT f;
  f.SetFFTSize(fts4);
  f.SetReOrder(false);
  const TComplex x[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  std::copy(x, x + 4, f.Complex());
  f.FFT();
  // Y0 = 10, Y2 = -2, Y1 = -2 - 2i, Y3 = -2 + 2i (positive exponent): Y0, Y2, Y1, Y3.
  const TComplex want[4] = {{10, 0}, {-2, 0}, {-2, -2}, {-2, 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.Complex()[i].re, want[i].re, 1e-6) << i;
    EXPECT_NEAR(f.Complex()[i].im, want[i].im, 1e-6) << i;
  }
  // Back again in the same order; without scaling N times the input.
  f.SetScale(false);
  f.IFFT();
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(f.Complex()[i].re, 4 * x[i].re, 1e-5) << i;
}

}  // namespace
