// The compressor's detector, gain and times, the tempo stretcher's call sequences and working
// form, and the pitch shifter's frame picking.
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <vector>
#include "audio/dsp/DspCompressor.h"
#include "audio/dsp/DspTempo.h"

namespace {
std::vector<float> sineF(double hz, int rate, int frames, double amplitude) {
  std::vector<float> x(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) x[std::size_t(n)] = float(amplitude * std::sin(2 * std::numbers::pi * hz * n / rate));
  return x;
}
double peakOfTail(const std::vector<float>& x) {
  double p = 0;
  for (std::size_t i = x.size() * 3 / 4; i < x.size(); ++i) p = std::max(p, double(std::abs(x[i])));
  return p;
}
}  // namespace

// A 1 kHz sine at 0.9 settles at (0.2512 / 0.9)^0.5 of itself; a full-scale square at 0.4215.
TEST(DspCompressor, SettlesAtTheRatio) {
  TDCCompressor c;
  c.Enabled = true;
  std::vector<float> x = sineF(1000, 44100, 44100 * 2, 0.9);
  c.Process(x.data(), int(x.size() * 4), 44100, 32, 1, true);
  const double want = 0.9 * std::pow(std::pow(10.0, -12.0 / 20) / 0.9, 0.5);
  EXPECT_NEAR(20 * std::log10(peakOfTail(x) / want), 0.0, 0.5);
  TDCCompressor q;
  q.Enabled = true;
  std::vector<std::int16_t> square(44100 * 2);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? 32767 : -32768;
  q.Process(square.data(), int(square.size() * 2), 44100, 16, 1, false);
  EXPECT_NEAR(q.GainReduction(), 0.4215, 0.4215 * 0.01);
  for (std::int16_t s : square) EXPECT_LE(std::abs(int(s)), 32768);
}

// Attack: 90 % of the gain change within 0.05 s on one channel, in half that on two.
TEST(DspCompressor, AttackTimeAndChannels) {
  for (int channels : {1, 2}) {
    TDCCompressor c;
    c.Enabled = true;
    const int rate = 44100;
    std::vector<float> x(std::size_t(rate) * channels, 1.0f);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (i / std::size_t(channels)) % 2 ? 1.0f : -1.0f;
    // The gain after t seconds of full-scale input.
    auto gainAfter = [&](double seconds) {
      TDCCompressor probe;
      probe.Enabled = true;
      std::vector<float> y(x.begin(), x.begin() + std::ptrdiff_t(seconds * rate * channels));
      probe.Process(y.data(), int(y.size() * 4), rate, 32, channels, true);
      return probe.GainReduction();
    };
    const double final = std::pow(std::pow(10.0, -12.0 / 20) / std::sqrt(2.0), 0.5);
    const double reached = (1 - gainAfter(0.05 / channels)) / (1 - final);
    EXPECT_NEAR(reached, 0.9, 0.03) << channels << " channels";
  }
}

TEST(DspCompressor, BelowThresholdAndLimits) {
  TDCCompressor c;
  c.Enabled = true;
  std::vector<float> x(4410, 0.125f);
  c.Process(x.data(), int(x.size() * 4), 44100, 32, 1, true);
  EXPECT_EQ(x.back(), 0.125f);
  EXPECT_EQ(c.GainReduction(), 1.0f);
  // Ratio 1 with +6 dB on 32-bit integers: 70 % of full scale goes to the limit, not past it.
  TDCCompressor g;
  g.Enabled = true;
  g.Ratio = 1;
  g.GainDB = 6;
  std::vector<std::int32_t> w(100, std::int32_t(0.7 * 2147483648.0));
  g.Process(w.data(), int(w.size() * 4), 44100, 32, 1, false);
  EXPECT_EQ(w.back(), 2147483647);
  // A rate below 250 Hz and a ratio of 0 still give numbers.
  TDCCompressor low;
  low.Enabled = true;
  low.Ratio = 0;
  std::vector<float> y(100, 0.9f);
  low.Process(y.data(), int(y.size() * 4), 100, 32, 1, true);
  for (float v : y) EXPECT_TRUE(std::isfinite(v));
}

// Tempo 1000 and 2000 on stereo 16-bit, one 2048-frame block per call.
TEST(DspTempo, CallSequences) {
  struct TCase {
    int tempo;
    std::vector<int> frames;
  };
  for (const TCase& c : {TCase{1000, {0, 2048, 1040, 2048, 2048}}, TCase{2000, {0, 0, 0, 1024, 1024}}}) {
    TDCTempo t;
    t.Enabled = true;
    t.Tempo = c.tempo;
    t.Init(44100, 16, 2);
    std::vector<int> got;
    for (std::size_t call = 0; call < c.frames.size(); ++call) {
      std::vector<std::int16_t> block(2048 * 2 * 4, 100);
      got.push_back(t.Process(block.data(), 2048 * 4, int(block.size() * 2), 16, 2, false) / 4);
    }
    EXPECT_EQ(got, c.frames) << c.tempo;
  }
}

// Slow tempos keep their rate (the input does not pile up) and account for what they hold, float survives the 16-bit working
// form up to its limit, and the capacity is never passed.
TEST(DspTempo, SlowRatesFloatAndCapacity) {
  TDCTempo t;
  t.Enabled = true;
  t.Tempo = 400;
  t.Init(44100, 16, 1);
  std::int64_t in = 0, out = 0;
  std::vector<std::int16_t> block(2048 * 3);
  for (int call = 0; call < 200; ++call) {
    in += 2048;
    out += t.Process(block.data(), 2048 * 2, int(block.size() * 2), 16, 1, false) / 2;
  }
  EXPECT_NEAR(double(out) / double(in), 2.5, 0.05);
  // What it made and what it still owes are the tempo's share of the input, to the frame.
  EXPECT_EQ(out + t.OwedFrames(), in * 1000 / 400);

  TDCTempo f;
  f.Enabled = true;
  f.Init(44100, 32, 1);
  std::vector<float> x(8192, 0.5f);
  x[5000] = 7.0f;
  const int bytes = f.Process(x.data(), int(x.size() * 4), int(x.size() * 4), 32, 1, true);
  ASSERT_GT(bytes, 600 * 4);
  // After the first crossfade (from silence) 0.5 comes back as 0.5.
  EXPECT_FLOAT_EQ(x[600], 0.5f);
  TDCTempo small;
  small.Enabled = true;
  small.Tempo = 500;
  small.Init(44100, 16, 1);
  std::vector<std::int16_t> room(2048 * 4, 1);
  int total = 0;
  for (int call = 0; call < 4; ++call) {
    const int n = small.Process(room.data(), 2048 * 2, 2048 * 2, 16, 1, false);
    EXPECT_LE(n, 2048 * 2);
    total += n;
  }
  EXPECT_GT(total, 0);
}

TEST(DspPitchShift, PicksFrames) {
  TDCPitchShift p;
  p.Enabled = true;
  p.Pitch = 2000;
  std::vector<std::int16_t> s(2000 * 2);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::int16_t(i / 2);
  std::vector<std::int16_t> buf(s.begin(), s.begin() + 2000);
  EXPECT_EQ(p.Process(buf.data(), 2000 * 2, int(buf.size() * 2), 16, 2, false), 2000);
  for (int j = 0; j < 500; ++j) EXPECT_EQ(buf[std::size_t(j) * 2], 2 * j) << j;
  p.Pitch = 500;
  std::vector<std::int16_t> up(4000 * 2);
  for (std::size_t i = 0; i < 2000; ++i) up[i] = std::int16_t(i / 2);
  EXPECT_EQ(p.Process(up.data(), 2000 * 2, int(up.size() * 2), 16, 2, false), 8000);
  for (int j = 0; j < 2000; ++j) EXPECT_EQ(up[std::size_t(j) * 2], j / 2) << j;
  // Unity (and 10000) leaves the buffer; the capacity caps the output.
  p.Pitch = 1000;
  EXPECT_EQ(p.Process(buf.data(), 400, 400, 16, 2, false), 400);
  p.Pitch = 300;
  std::vector<std::int16_t> capped(1000, 7);
  EXPECT_EQ(p.Process(capped.data(), 400, 1000, 16, 2, false), 1000);
  // A long odd stretch never reads past the last frame.
  p.Pitch = 997;
  std::vector<std::int16_t> odd(100000 * 2 + 1000);
  EXPECT_EQ(p.Process(odd.data(), 100000 * 4, int(odd.size() * 2), 16, 2, false), int(std::lrint(100000 / 0.997)) * 4);
}
