// The matrix decoders, the delay-and-level headphone stage and the LFE crossover.
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <vector>
#include "audio/effects/SurroundStages.h"

namespace {
std::vector<std::int16_t> stereoSine(double hz, int rate, int frames, double amplitude) {
  std::vector<std::int16_t> x(std::size_t(frames) * 2);
  for (int n = 0; n < frames; ++n)
    x[std::size_t(2 * n)] = x[std::size_t(2 * n + 1)] = std::int16_t(std::lrint(amplitude * std::sin(2 * std::numbers::pi * hz * n / rate)));
  return x;
}
}  // namespace

TEST(DolbyDecoder, PassiveMatrixOnEqualChannels) {
  TDolbyDecoder d;
  std::vector<std::int16_t> in(2 * 4000, 10000), out(5 * 4000, 7);
  EXPECT_EQ(d.process(44100, 16, 1, in.data(), out.data(), 4000, 20), 1);
  EXPECT_EQ(d.process(44100, 24, 2, in.data(), out.data(), 4000, 20), 1);
  EXPECT_EQ(out[0], 7);
  ASSERT_EQ(d.process(44100, 16, 2, in.data(), out.data(), 4000, 20), 0);
  // Fronts at 0.707, rears at +-0.195 after the 20 ms delay and the 7 kHz filter's rise.
  const std::size_t late = 5 * 3000;
  EXPECT_EQ(out[late + 0], 7070);
  EXPECT_EQ(out[late + 1], 7070);
  EXPECT_NEAR(out[late + 3], 1950, 20);
  EXPECT_NEAR(out[late + 4], -1950, 20);
  EXPECT_EQ(out[5 * 100 + 3], 0) << "the rears are still in their delay";
  EXPECT_NEAR(out[late + 2], 10000, 300) << "the LFE follows a constant";
}

TEST(DolbyDecoder2, EqualChannelsHaveSilentRears) {
  TDolbyDecoder2 d;
  const std::vector<std::int16_t> in = stereoSine(300, 44100, 8000, 12000);
  std::vector<std::int16_t> out(6 * 8000);
  ASSERT_EQ(d.process(44100, 2, in.data(), out.data(), 8000, 20), 0);
  for (int f = 0; f < 8000; ++f) {
    ASSERT_EQ(out[std::size_t(6 * f + 4)], 0) << f;
    ASSERT_EQ(out[std::size_t(6 * f + 5)], 0) << f;
  }
  // A delay too short for one frame still has a ring; a third channel is refused.
  TDolbyDecoder2 tiny;
  EXPECT_EQ(tiny.process(8000, 2, in.data(), out.data(), 100, 0), 0);
  EXPECT_EQ(tiny.process(8000, 3, in.data(), out.data(), 100, 20), 1);
}

// A click on the left at distance 1 m and 48 kHz reaches the left ear 190 frames later at 0.55
// and the right ear 210 frames later at 0.45, also when the buffers are shorter than the delay.
TEST(AudioHeadPhone, DelaysAndLevels) {
  for (int block : {4096, 64}) {
    TAudioHeadPhone h;
    std::vector<std::int16_t> in(2 * 4096, 0), out;
    in[0] = 20000;
    for (int at = 0; at < 4096; at += block) {
      std::vector<std::int16_t> o(std::size_t(2 * block));
      ASSERT_EQ(h.process(48000, 2, in.data() + 2 * at, o.data(), block, 1, {1, 2}), 0);
      out.insert(out.end(), o.begin(), o.end());
    }
    const int left = int(std::nearbyint(std::sqrt(1.81) / 340 * 48000)), right = int(std::nearbyint(std::sqrt(2.21) / 340 * 48000));
    EXPECT_NEAR(out[std::size_t(2 * left)], 0.55 * 20000, 1) << block;
    EXPECT_NEAR(out[std::size_t(2 * right + 1)], 0.45 * 20000, 1) << block;
    int others = 0;
    for (std::size_t i = 0; i < out.size(); ++i) others += out[i] != 0;
    EXPECT_EQ(others, 2) << block;
  }
  // Mono: the tail of one ear pair per delay frame fits its buffer.
  TAudioHeadPhone mono;
  std::vector<std::int16_t> m(256, 1000), o(512);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(mono.process(48000, 1, m.data(), o.data(), 256, 3, {4}), 0);
  EXPECT_NE(o[300], 0);
}

TEST(AudioLFEcrossover, DerivesTheLfeChannel) {
  const std::vector<int> layout = {1, 2, 4, 8, 16, 32};
  auto level = [&](double hz, int cutlr, double* frontDb) {
    TAudioLFEcrossover x;
    std::vector<std::int16_t> s(6 * 48000, 0);
    for (int f = 0; f < 48000; ++f)
      s[std::size_t(6 * f)] = s[std::size_t(6 * f + 1)] = std::int16_t(std::lrint(10000 * std::sin(2 * std::numbers::pi * hz * f / 48000)));
    const std::vector<std::int16_t> before = s;
    EXPECT_EQ(x.process(48000, 6, s.data(), 48000, 180, -200, cutlr, layout), 0);
    double lfe = 0, front = 0;
    for (int f = 24000; f < 48000; ++f) {
      lfe = std::max(lfe, double(std::abs(s[std::size_t(6 * f + 3)])));
      front = std::max(front, double(std::abs(s[std::size_t(6 * f)])));
      if (!cutlr) {
        EXPECT_EQ(s[std::size_t(6 * f)], before[std::size_t(6 * f)]);
      }
    }
    if (frontDb) *frontDb = 20 * std::log10(front / 10000);
    return 20 * std::log10(std::max(lfe, 1.0) / 10000);
  };
  EXPECT_NEAR(level(50, 0, nullptr), -2.0, 0.5);
  EXPECT_LE(level(5000, 0, nullptr), -40.0);
  double frontDb = 0;
  level(50, 1, &frontDb);
  EXPECT_LT(frontDb, -6.0) << "the high-pass takes the lows out of the fronts";
  // No LFE channel, or an LFE channel with nothing to feed it: nothing changes.
  TAudioLFEcrossover none;
  std::vector<std::int16_t> st(2 * 100, 5);
  EXPECT_EQ(none.process(48000, 2, st.data(), 100, 180, 0, 0, {1, 2}), 1);
  EXPECT_EQ(none.process(48000, 2, st.data(), 100, 180, 0, 0, {8, 16}), 1);
  for (std::int16_t v : st) EXPECT_EQ(v, 5);
}

#include "audio/effects/HeadphoneHrtf.h"

// Both headphone stages mirror exactly: left and right swapped in, ears swapped out.
TEST(Headphones, MirrorExactly) {
  std::vector<std::int16_t> in(2 * 3000), swapped(2 * 3000);
  for (std::size_t f = 0; f < 3000; ++f) {
    in[2 * f] = std::int16_t((f * 7919) % 20000 - 10000);
    in[2 * f + 1] = std::int16_t((f * 104729) % 16000 - 8000);
    swapped[2 * f] = in[2 * f + 1];
    swapped[2 * f + 1] = in[2 * f];
  }
  std::vector<std::int16_t> a(2 * 3000), b(2 * 3000);
  TAudioHeadPhone h1, h2;
  h1.process(48000, 2, in.data(), a.data(), 3000, 1, {1, 2});
  h2.process(48000, 2, swapped.data(), b.data(), 3000, 1, {1, 2});
  for (std::size_t f = 0; f < 3000; ++f) ASSERT_TRUE(a[2 * f] == b[2 * f + 1] && a[2 * f + 1] == b[2 * f]) << f;
  TAudioHeadPhone2 k1, k2;
  k1.process(44100, 2, in.data(), a.data(), 3000, {1, 2});
  k2.process(44100, 2, swapped.data(), b.data(), 3000, {1, 2});
  for (std::size_t f = 0; f < 3000; ++f) ASSERT_TRUE(a[2 * f] == b[2 * f + 1] && a[2 * f + 1] == b[2 * f]) << f;
}

// A stereo source (no rear, centre or LFE) still reaches both ears; side speakers stand in for
// absent back ones.
TEST(AudioHeadPhone2, StereoAndSideSpeakers) {
  TAudioHeadPhone2 h;
  std::vector<std::int16_t> in(2 * 2000, 0), out(2 * 2000);
  for (std::size_t f = 0; f < 2000; ++f) in[2 * f] = std::int16_t(8000 * std::sin(double(f) * 0.05));
  ASSERT_EQ(h.process(44100, 2, in.data(), out.data(), 2000, {1, 2}), 0);
  double l = 0, r = 0;
  for (std::size_t f = 1000; f < 2000; ++f) l += std::abs(out[2 * f]), r += std::abs(out[2 * f + 1]);
  EXPECT_GT(l, r);
  EXPECT_GT(r, 0);
  TAudioHeadPhone2 sides;
  std::vector<std::int16_t> six(6 * 2000, 0), o(2 * 2000);
  for (std::size_t f = 0; f < 2000; ++f) six[6 * f + 4] = std::int16_t(8000 * std::sin(double(f) * 0.05));
  ASSERT_EQ(sides.process(44100, 6, six.data(), o.data(), 2000, {1, 2, 4, 8, 512, 1024}), 0);
  double energy = 0;
  for (std::size_t i = 2000; i < o.size(); ++i) energy += std::abs(o[i]);
  EXPECT_GT(energy, 0) << "the side-left channel is heard";
}
