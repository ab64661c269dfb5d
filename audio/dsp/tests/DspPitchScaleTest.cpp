// The phase vocoder: unity keeps a tone N frames late at its overlap gain (the output FIFO lags
// N - N/Quality frames, and a frame's output starts where its window began), ratios move it,
// the start after a flush is silent for one step, the settings stay in range.
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <vector>
#include "audio/dsp/DspPitchScale.h"

namespace {
std::vector<std::int16_t> sine(double hz, int frames, double amplitude) {
  std::vector<std::int16_t> x(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) x[std::size_t(n)] = std::int16_t(std::lrint(amplitude * std::sin(2 * std::numbers::pi * hz * n / 44100)));
  return x;
}
// The strongest frequency of the second half, to 1 Hz.
double strongest(const std::vector<std::int16_t>& x, double from, double to) {
  double best = 0, bestHz = 0;
  for (double hz = from; hz <= to; hz += 1) {
    double re = 0, im = 0;
    for (std::size_t n = x.size() / 2; n < x.size(); ++n) {
      const double a = 2 * std::numbers::pi * hz * double(n) / 44100;
      re += x[n] * std::cos(a), im += x[n] * std::sin(a);
    }
    if (re * re + im * im > best) best = re * re + im * im, bestHz = hz;
  }
  return bestHz;
}
TDCPitchScale& chainLike(TDCPitchScale& p) {
  p.Enabled = true;
  p.SetQuality(0, 16);
  return p;
}
}  // namespace

TEST(DspPitchScale, UnityIsADelayAtTheOverlapGain) {
  TDCPitchScale p;
  chainLike(p);
  const std::vector<std::int16_t> in = sine(1000, 16384, 8000);
  std::vector<std::int16_t> out = in;
  p.Process(out.data(), int(out.size() * 2), 44100, 16, 1, false);
  double err = 0, energy = 0;
  for (std::size_t n = 4096; n < out.size(); ++n) {
    const double want = 1.21 * in[n - 1024];
    err += (out[n] - want) * (out[n] - want), energy += want * want;
  }
  EXPECT_LT(std::sqrt(err / energy), 0.02);
}

TEST(DspPitchScale, RatiosMoveTheToneNotTheLength) {
  for (auto [pitch, hz] : {std::pair{2000, 2000.0}, std::pair{500, 500.0}}) {
    TDCPitchScale p;
    chainLike(p);
    p.SetPitch(0, pitch);
    std::vector<std::int16_t> x = sine(1000, 16384, 8000);
    p.Process(x.data(), int(x.size() * 2), 44100, 16, 1, false);
    EXPECT_EQ(x.size(), 16384u);
    EXPECT_NEAR(strongest(x, hz - 100, hz + 100), hz, 43) << pitch;
  }
}

TEST(DspPitchScale, FlushSilenceLargerSizesAndSettings) {
  TDCPitchScale p;
  chainLike(p);
  std::vector<std::int16_t> warm = sine(700, 3000, 8000);
  p.Process(warm.data(), int(warm.size() * 2), 44100, 16, 1, false);
  p.Flush();
  std::vector<std::int16_t> x = sine(1000, 200, 8000);
  p.Process(x.data(), int(x.size() * 2), 44100, 16, 1, false);
  for (int n = 0; n < 64; ++n) EXPECT_EQ(x[std::size_t(n)], 0) << n;
  // 2048 points with quality 8: a tone starting at frame 1000 is heard 2048 frames later.
  TDCPitchScale big;
  big.Enabled = true;
  big.SetFFTSize(fts2048);
  std::vector<std::int16_t> y(8192, 0);
  const std::vector<std::int16_t> tone = sine(1000, 4000, 8000);
  std::copy(tone.begin(), tone.end(), y.begin() + 1000);
  big.Process(y.data(), int(y.size() * 2), 44100, 16, 1, false);
  int onset = -1;
  for (int n = 0; n < 8192 && onset < 0; ++n)
    if (std::abs(y[std::size_t(n)]) > 800) onset = n;
  EXPECT_NEAR(onset, 1000 + 2048, 16);
  // Settings stay in range: quality 0 counts as 1, pitch 0 as 1; channel 10 has none.
  TDCPitchScale odd;
  odd.Enabled = true;
  odd.SetQuality(0, 0);
  odd.SetPitch(0, 0);
  EXPECT_EQ(odd.GetQuality(0), 1);
  EXPECT_EQ(odd.GetPitch(0), 1);
  EXPECT_EQ(odd.GetPitch(10), 0);
  odd.SetQuality(12, 4);
  EXPECT_EQ(odd.GetQuality(12), 0);
  std::vector<std::int16_t> z = sine(1000, 4096, 8000);
  odd.Process(z.data(), int(z.size() * 2), 44100, 16, 1, false);
  // A quality change restarts the channel instead of reading outside its FIFO.
  odd.SetQuality(0, 255);
  odd.Process(z.data(), int(z.size() * 2), 44100, 16, 1, false);
  for (std::int16_t s : z) EXPECT_LE(std::abs(int(s)), 32767);
}
