// The state-variable filters and enhancers against the filter's own z-domain solution, and their
// edge cases: default cut-offs, constant inputs, flushes, rates, channels past the tenth.
#include <gtest/gtest.h>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <vector>
#include "audio/dsp/DspFilters.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The transfer functions of low[n] = low[n-1] + f band[n-1], high[n] = x[n] - low[n] -
// band[n-1], band[n] = band[n-1] + f high[n], solved for H = high / x and L = low / x.
std::complex<double> response(bool high, double f, double omega) {
  const std::complex<double> d = std::polar(1.0, -omega);  // z^-1
  const std::complex<double> den = (1.0 - d) * (1.0 - d) + f * d * (1.0 - d) + f * f * d;
  return high ? (1.0 - d) * (1.0 - d) / den : f * f * d / den;
}

// Amplitude of the frequency in the second half of the signal, by least squares on a sine and a cosine.
double amplitudeAt(const std::vector<float>& x, double omega) {
  double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
  for (std::size_t n = x.size() / 2; n < x.size(); ++n) {
    const double s = std::sin(omega * double(n)), c = std::cos(omega * double(n));
    ss += s * s, cc += c * c, sc += s * c, xs += x[n] * s, xc += x[n] * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
  return std::hypot(a, b);
}

std::vector<float> sine(double hz, int rate, int frames, double amplitude) {
  std::vector<float> x(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) x[std::size_t(n)] = float(amplitude * std::sin(2 * kPi * hz * n / rate));
  return x;
}

template <class T>
void runFloat(T& filter, std::vector<float>& x, int rate, int channels = 1) {
  filter.Process(x.data(), int(x.size() * 4), rate, 32, channels, true);
}

}  // namespace

// The gain at 100 Hz, 1 kHz and 10 kHz of both filters at cut-offs of 1 kHz and 5 kHz equals
// |H| of the z-domain solution within 0.1 dB.
TEST(DspFilters, ResponsesMatchTheZDomainSolution) {
  const int rate = 44100;
  for (std::uint32_t cutoffHz : {1000u, 5000u})
    for (bool high : {true, false})
      for (double hz : {100.0, 1000.0, 10000.0}) {
        const std::uint32_t cutoff = cutoffHz * 10000 / (rate / 2);
        const double fc = double(std::int64_t(cutoff) * (rate / 2) / 10000);
        const double f = std::sin(kPi * fc / rate);
        const double omega = 2 * kPi * hz / rate;
        std::vector<float> x = sine(hz, rate, 44100, 0.5);
        if (high) {
          TDCHighpass h;
          h.Enabled = true;
          h.SetCutoff(0, cutoff);
          runFloat(h, x, rate);
        } else {
          TDCLowpass l;
          l.Enabled = true;
          l.SetCutoff(0, cutoff);
          runFloat(l, x, rate);
        }
        const double got = 20 * std::log10(amplitudeAt(x, omega) / 0.5);
        const double want = 20 * std::log10(std::abs(response(high, f, omega)));
        EXPECT_NEAR(got, want, 0.1) << (high ? "high" : "low") << "-pass at " << cutoffHz << " Hz, " << hz << " Hz";
      }
}

TEST(DspFilters, DefaultsAndConstantInputs) {
  // The default low-pass (10000: f = 1) is a one-sample delay.
  TDCLowpass low;
  low.Enabled = true;
  std::vector<std::int16_t> s = {100, -200, 300, 400, -500};
  low.Process(s.data(), int(s.size() * 2), 44100, 16, 1, false);
  EXPECT_EQ(s, (std::vector<std::int16_t>{0, 100, -200, 300, 400}));
  // The default high-pass: 1 Hz for integers (a constant 1000 starts at 1000 and decays), 0 Hz
  // for floats (unchanged).
  TDCHighpass high;
  high.Enabled = true;
  std::vector<std::int16_t> dc(4 * 44100, 1000);
  high.Process(dc.data(), int(dc.size() * 2), 44100, 16, 1, false);
  EXPECT_EQ(dc[0], 1000);
  EXPECT_LT(std::abs(dc[44100]), 300);
  EXPECT_LT(std::abs(dc.back()), 20);
  TDCHighpass pass;
  pass.Enabled = true;
  std::vector<float> f = {0.25f, -0.5f, 0.75f};
  const std::vector<float> before = f;
  runFloat(pass, f, 44100);
  EXPECT_EQ(f, before);
}

TEST(DspFilters, EnhancersAddTheirBranch) {
  // Bass at 400 adds the whole low branch: a constant 1000 settles at 2000.
  TDCTrueBass bass;
  bass.Enabled = true;
  bass.SetVolume(0, 400);
  std::vector<std::int16_t> dc(44100, 1000);
  bass.Process(dc.data(), int(dc.size() * 2), 44100, 16, 1, false);
  EXPECT_NEAR(dc.back(), 2000, 1);
  // Treble at volume 0 leaves the sound alone.
  TDCTrebleEnhancer treble;
  treble.Enabled = true;
  std::vector<std::int16_t> noise(1000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = std::int16_t((i * 7919) % 20000 - 10000);
  std::vector<std::int16_t> copy = noise;
  treble.Process(copy.data(), int(copy.size() * 2), 44100, 16, 1, false);
  EXPECT_EQ(copy, noise);
}

// A frequency clamped at a low rate comes back when the rate rises: after 22050 Hz, 16 kHz at
// 44100 Hz filters as a fresh enhancer does.
TEST(DspFilters, EnhancerFrequencySurvivesALowRate) {
  TDCTrebleEnhancer fresh, travelled;
  for (TDCTrebleEnhancer* e : {&fresh, &travelled}) {
    e->Enabled = true;
    e->SetVolume(0, 400);
  }
  std::vector<std::int16_t> low(100, 500);
  travelled.Process(low.data(), int(low.size() * 2), 22050, 16, 1, false);
  travelled.Flush();
  EXPECT_EQ(travelled.Frequency(), 16000);
  std::vector<std::int16_t> a(2000), b;
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = std::int16_t(10000 * std::sin(double(i)));
  b = a;
  fresh.Process(a.data(), int(a.size() * 2), 44100, 16, 1, false);
  travelled.Process(b.data(), int(b.size() * 2), 44100, 16, 1, false);
  EXPECT_EQ(a, b);
}

// Flush between two equal buffers makes the outputs equal; channels past the tenth pass
// unchanged, the others keep their own state.
TEST(DspFilters, FlushAndChannelsPastTheTenth) {
  TDCLowpass low;
  low.Enabled = true;
  low.SetCutoff(0, 500);
  const int channels = 12;
  std::vector<std::int16_t> in(std::size_t(channels) * 300);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::int16_t((i * 2654435761u) % 30000 - 15000);
  std::vector<std::int16_t> first = in, second = in;
  low.Process(first.data(), int(first.size() * 2), 44100, 16, channels, false);
  low.Flush();
  low.Process(second.data(), int(second.size() * 2), 44100, 16, channels, false);
  EXPECT_EQ(first, second);
  for (std::size_t f = 0; f < 300; ++f) {
    EXPECT_EQ(first[f * channels + 10], in[f * channels + 10]);
    EXPECT_EQ(first[f * channels + 11], in[f * channels + 11]);
  }
  EXPECT_NE(first[5 * channels + 3], in[5 * channels + 3]);
}

// A strong treble boost on alternating extremes clips each sample at its own sign's limit
// instead of wrapping to the other sign, for 16-bit and 32-bit integers alike.
TEST(DspFilters, BoostsClipInsteadOfWrapping) {
  TDCTrebleEnhancer t16, t32;
  for (TDCTrebleEnhancer* t : {&t16, &t32}) {
    t->Enabled = true;
    t->SetVolume(0, 4000);
  }
  std::vector<std::int16_t> s = {32767, -32768, 32767, -32768, 32767, -32768};
  t16.Process(s.data(), int(s.size() * 2), 44100, 16, 1, false);
  std::vector<std::int32_t> w = {2147483647, -2147483647, 2147483647, -2147483647, 2147483647, -2147483647};
  t32.Process(w.data(), int(w.size() * 4), 44100, 32, 1, false);
  for (std::size_t i = 1; i < s.size(); ++i) {
    EXPECT_EQ(s[i], i % 2 ? -32768 : 32767) << i;
    EXPECT_EQ(w[i], i % 2 ? -2147483647 : 2147483647) << i;
  }
}
