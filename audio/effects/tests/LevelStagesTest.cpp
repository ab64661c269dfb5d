// The automatic gain, the crystality enhancer and the noise gate on 16-bit PCM.
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <vector>
#include "audio/effects/AudioCrystality.h"
#include "audio/effects/AutoGainControl.h"

namespace {
std::vector<std::int16_t> sine(double amplitude, int samples) {
  std::vector<std::int16_t> x(static_cast<std::size_t>(samples));
  for (int n = 0; n < samples; ++n) x[std::size_t(n)] = std::int16_t(std::lrint(amplitude * std::sin(2 * std::numbers::pi * 440 * n / 44100)));
  return x;
}
double rms(const std::vector<std::int16_t>& x) {
  double s = 0;
  for (std::int16_t v : x) s += double(v) * v;
  return std::sqrt(s / double(x.size()));
}
}  // namespace

TEST(AutoGainControl, GainSteppingAndLimits) {
  TAutoGainControl agc;
  EXPECT_EQ(agc.GetVolumeLevel(), 100);
  agc.SetStepping(10);
  EXPECT_EQ(agc.GetVolumeLevel(), 100);
  agc.SetStepping(8);
  for (bool hq : {true, false}) {
    TAutoGainControl a;
    a._UseHQ = hq;
    // Full scale: the gain comes down until the peak is at most 30000.
    for (int block = 0; block < 20; ++block) {
      std::vector<std::int16_t> square(2048);
      for (std::size_t i = 0; i < square.size(); ++i) square[i] = i % 2 ? 32767 : -32767;
      a.Process(square.data(), 1024, 16, 2);
      for (std::int16_t v : square) ASSERT_LE(std::abs(int(v)), 30000) << hq;
    }
    // Without boost a quiet signal never gets more than unity.
    TAutoGainControl b;
    b._UseHQ = hq;
    b._boost = false;
    for (int block = 0; block < 300; ++block) {
      std::vector<std::int16_t> quiet = sine(500, 2048);
      b.Process(quiet.data(), 1024, 16, 2);
    }
    EXPECT_LE(b.GetVolumeLevel(), 100) << hq;
    // Silence changes nothing.
    TAutoGainControl c;
    c._UseHQ = hq;
    std::vector<std::int16_t> silence(2048, 0);
    c.Process(silence.data(), 1024, 16, 2);
    EXPECT_EQ(c.GetVolumeLevel(), 100);
    for (std::int16_t v : silence) EXPECT_EQ(v, 0);
  }
}

// The RMS followers settle where the output level is 8191.75 x the gain: at an RMS of 2000, a
// gain of 2.024.
TEST(AutoGainControl, RmsFollowersSettle) {
  for (int method : {1, 2}) {
    TAutoGainControl agc;
    agc._fmethod = method;
    std::vector<std::int16_t> x;
    for (int block = 0; block < 400; ++block) {
      x = sine(2000 * std::sqrt(2.0), 4096);
      agc.Process(x.data(), 4096, 16, 1);
    }
    EXPECT_NEAR(rms(x) / 2000, 2.024, 0.02) << method;
  }
}

// With every level 0 the stereo stage is a one-frame delay; the band extension still adds a
// share of its previous output (at most 16384 / 176896 of it), which vanishes for small values.
TEST(AudioCrystality, NeutralLevelsAreAOneFrameDelay) {
  TAudioCrystality x;
  std::vector<std::int16_t> in(2000);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::int16_t((i * 7919) % 21 - 10);
  std::vector<std::int16_t> out = in;
  x.process(2, out.data(), 1000, 0, 0, 0, 0, 0, 0);
  for (std::size_t i = 2; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - 2]) << i;
  // Full levels on noise stay within range (no wrapped values), mono and more than 11 channels too.
  TAudioCrystality loud;
  std::vector<std::int16_t> noise(13 * 500);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = std::int16_t((i * 2654435761u) % 65536 - 32768);
  for (int nch : {1, 2, 13}) {
    std::vector<std::int16_t> copy = noise;
    loud.process(nch, copy.data(), int(copy.size()) / nch, 3, 100, 100, 100, 100, 100);
    if (nch == 13)
      for (std::size_t f = 0; f < 500; ++f) ASSERT_EQ(copy[f * 13 + 12], noise[f * 13 + 12]);
  }
}

TEST(AudioDenoise, FadesInThenPasses) {
  TAudioDenoise gate;
  std::vector<std::int16_t> in(2 * 1000);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::int16_t((i * 7919) % 20000 - 10000);
  std::vector<std::int16_t> out = in;
  gate.process(2, out.data(), 1000, 10);
  EXPECT_EQ(out[0], 0);
  EXPECT_LT(std::abs(int(out[2 * 100])), std::abs(int(in[2 * 100])) + 1);
  for (std::size_t f = 262; f < 1000; ++f)
    for (int c = 0; c < 2; ++c) ASSERT_EQ(out[f * 2 + std::size_t(c)], in[f * 2 + std::size_t(c)]) << f;
}
