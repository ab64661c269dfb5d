// The FFT equalizer: a flat setting is a 128-frame delay, band gains reach the frequencies of
// their bins, output does not depend on how the audio is cut into calls, tails and kernels
// follow the settings.
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>
#include "audio/dsp/DspEqualizer.h"

namespace {

std::vector<std::int16_t> sine(double hz, int rate, int frames, double amplitude) {
  std::vector<std::int16_t> x(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) x[std::size_t(n)] = std::int16_t(std::lrint(amplitude * std::sin(2 * std::numbers::pi * hz * n / rate)));
  return x;
}

double rms(const std::vector<std::int16_t>& x, std::size_t from) {
  double sum = 0;
  for (std::size_t i = from; i < x.size(); ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / double(x.size() - from));
}

void run(TDCEqualizer& eq, std::vector<std::int16_t>& x, int channels = 1) {
  eq.Process(x.data(), int(x.size() * 2), 16, channels, false);
}

}  // namespace

TEST(DspEqualizer, FlatIsADelayOf128Frames) {
  TDCEqualizer eq;
  eq.SetEnabled(true);
  const std::vector<std::int16_t> in = sine(1000, 44100, 8192, 10000);
  std::vector<std::int16_t> out = in;
  run(eq, out);
  int worst = 0;
  for (std::size_t n = 1024; n + 128 < out.size(); ++n) worst = std::max(worst, std::abs(out[n + 128] - in[n]));
  EXPECT_LE(worst, 2);
}

TEST(DspEqualizer, BandGainsReachTheirBins) {
  // +12 dB (amp 60) on the bins around 3 kHz (29 .. 47 of 1024 at 44.1 kHz), nothing elsewhere.
  TDCEqualizer eq;
  eq.SetEnabled(true);
  for (int bin = 48; bin < 100; ++bin) eq.SetBand(0, bin, 60);
  for (auto [hz, db] : {std::pair{3000.0, 12.0}, std::pair{440.0, 0.0}}) {
    eq.Flush();
    std::vector<std::int16_t> x = sine(hz, 44100, 16384, 2000);
    const double before = rms(x, 4096);
    run(eq, x);
    EXPECT_NEAR(20 * std::log10(rms(x, 4096) / before), db, 0.5) << hz;
  }
}

TEST(DspEqualizer, CallSizesDoNotMatter) {
  std::mt19937 random(3);
  std::vector<std::int16_t> in(20000);
  for (auto& s : in) s = std::int16_t(int(random() % 40000) - 20000);
  TDCEqualizer one, many;
  for (TDCEqualizer* eq : {&one, &many}) {
    eq->SetEnabled(true);
    for (int bin = 0; bin < 512; bin += 7) eq->SetBand(0, bin, std::int8_t(bin % 120 - 60));
  }
  std::vector<std::int16_t> a = in, b = in;
  run(one, a, 2);
  for (std::size_t at = 0; at < b.size();) {
    const std::size_t frames = std::min<std::size_t>(1 + random() % 900, (b.size() - at) / 2);
    if (frames == 0) break;
    many.Process(b.data() + at, int(frames * 4), 16, 2, false);
    at += frames * 2;
  }
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  EXPECT_LE(worst, 1);
}

TEST(DspEqualizer, BandsAndStateFollowTheSettings) {
  TDCEqualizer eq;
  eq.SetBand(0, 5, 20);
  EXPECT_EQ(eq.GetBand(0, 5), 20);
  eq.SetBand(0, 6, -128);
  EXPECT_EQ(eq.GetBand(0, 6), -128);
  eq.SetBand(10, 5, 20);
  eq.SetBand(0, 8192, 20);
  EXPECT_EQ(eq.GetBand(10, 5), 0);
  EXPECT_EQ(eq.GetBand(0, 7), 0);
  // Switching off and on clears the tails: the first block starts from silence again.
  eq.SetEnabled(true);
  std::vector<std::int16_t> loud(3000, 12000), quiet(300, 0);
  run(eq, loud);
  eq.SetEnabled(false);
  eq.SetEnabled(true);
  run(eq, quiet);
  for (std::int16_t s : quiet) EXPECT_EQ(s, 0);
  // With separate channels, bands of channel 1 change only channel 1.
  TDCEqualizer sep;
  sep.SetEnabled(true);
  sep.SetSeperate(true);
  for (int bin = 0; bin < 512; ++bin) sep.SetBand(1, bin, -100);
  std::vector<std::int16_t> stereo(8192);
  for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] = std::int16_t(8000 * std::sin(double(i / 2) * 0.1));
  run(sep, stereo, 2);
  double left = 0, right = 0;
  for (std::size_t i = 2048; i < stereo.size(); i += 2) left += std::abs(stereo[i]), right += std::abs(stereo[i + 1]);
  EXPECT_NEAR(left / right, 10.0, 0.3);  // -100: a tenth
}

// A new size rebuilds the kernels: the delay is N/8 of the new size.
TEST(DspEqualizer, SizeChangeRebuilds) {
  TDCEqualizer eq;
  eq.SetEnabled(true);
  std::vector<std::int16_t> warm = sine(1000, 44100, 4000, 5000);
  run(eq, warm);
  eq.SetFFTSize(fts2048);
  const std::vector<std::int16_t> in = sine(1000, 44100, 16384, 10000);
  std::vector<std::int16_t> out = in;
  run(eq, out);
  int worst = 0;
  for (std::size_t n = 4096; n + 256 < out.size(); ++n) worst = std::max(worst, std::abs(out[n + 256] - in[n]));
  EXPECT_LE(worst, 2);
}
