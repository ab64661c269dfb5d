// The stateless DSP components against their formulas and edge cases: gain, mono mix-down,
// polarity and stereo widening in every sample format.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "audio/dsp/DspComponents.h"

namespace {

template <class T>
std::vector<std::uint8_t> bytesOf(std::initializer_list<T> v) {
  std::vector<std::uint8_t> b(v.size() * sizeof(T));
  std::memcpy(b.data(), std::data(v), b.size());
  return b;
}
// The index counts values of T, not bytes, and is not checked; memcpy reads them whatever the
// buffer's alignment.
template <class T>
T at(const std::vector<std::uint8_t>& b, size_t i) {
  T v;
  std::memcpy(&v, b.data() + i * sizeof(T), sizeof(T));
  return v;
}

TEST(DspComponents, AmplifyFormatsClipAndTruncation) {
  TDCAmplify a;
  a.Enabled = true;
  // 20000 doubles the level: 20000 would become 40000 and stops at 32767, while -3 becomes -6.
  a.SetVolume(0, 20000);
  auto s16 = bytesOf<std::int16_t>({20000, -3, 100, -32768});
  a.Process(s16.data(), int(s16.size()), 16, 2, false);
  EXPECT_EQ(at<std::int16_t>(s16, 0), 32767);
  EXPECT_EQ(at<std::int16_t>(s16, 1), -6);
  EXPECT_EQ(at<std::int16_t>(s16, 3), -32768);
  a.SetVolume(0, 5000);
  // Half of -3 is -1.5; rounding down or to the even neighbour would give -2.
  auto trunc = bytesOf<std::int16_t>({-3, 3});
  a.Process(trunc.data(), 4, 16, 2, false);
  EXPECT_EQ(at<std::int16_t>(trunc, 0), -1) << "toward zero";
  a.SetVolume(0, 20000);
  // Silence is 128 here, so 129 is +1 and doubles to 130, while 255 (+127) and 0 (-128) are
  // already at the limits.
  std::vector<std::uint8_t> u8{255, 0, 128, 129};
  a.Process(u8.data(), 4, 8, 2, false);
  EXPECT_EQ(u8, (std::vector<std::uint8_t>{255, 0, 128, 130}));
  auto f = bytesOf<float>({0.25f, -2.0f});
  a.Process(f.data(), 8, 32, 2, true);
  EXPECT_FLOAT_EQ(at<float>(f, 0), 0.5f);
  EXPECT_FLOAT_EQ(at<float>(f, 1), -4.0f) << "float is not clipped";
  // Twice -4194304 is -8388608, the lowest 24-bit value, so the second sample lands on the limit
  // without being clipped.
  std::vector<std::uint8_t> s24{0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xC0};  // 8388607, -4194304
  a.Process(s24.data(), 6, 24, 2, false);
  EXPECT_EQ(s24, (std::vector<std::uint8_t>{0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80}));
}

TEST(DspComponents, AmplifyPerChannelKeepsUnityPastTheTenth) {
  TDCAmplify a;
  a.Enabled = true;
  a.Seperate = true;
  for (int c = 0; c < 10; ++c) a.SetVolume(c, 10000 * (c + 1));
  // The getter answers 0 past the tenth channel, yet the samples there must keep their level, so
  // that 0 must not be taken as a gain.
  EXPECT_EQ(a.GetVolume(12), 0);
  std::vector<std::int16_t> s(12, 100);
  a.Process(s.data(), 24, 16, 12, false);
  EXPECT_EQ(s[0], 100);
  EXPECT_EQ(s[9], 1000);
  EXPECT_EQ(s[10], 100) << "a channel without a setting keeps its level";
  EXPECT_EQ(s[11], 100);
}

TEST(DspComponents, DownMixPhaseAndWidening) {
  TDCDownMix m;
  m.Enabled = true;
  // The means are 150.5 and -150.5; the expected -150 rules out rounding down, which would give
  // -151.
  std::vector<std::int16_t> s{100, 201, -100, -201};
  m.Process(s.data(), 8, 16, 2, false);
  EXPECT_EQ(s, (std::vector<std::int16_t>{150, 150, -150, -150}));

  TDCPhaseInvert p;
  p.Enabled = true;
  p.SetInvert(0, true);
  // The negation of INT32_MIN does not fit 32 bits, so the largest value is expected in its place.
  std::vector<std::int32_t> i32{INT32_MIN, 5};
  p.Process(i32.data(), 8, 32, 2, false);
  EXPECT_EQ(i32[0], 2147483647);
  EXPECT_EQ(i32[1], -5) << "without Seperate every channel flips";
  auto f = bytesOf<float>({0.5f});
  p.Process(f.data(), 4, 32, 1, true);
  EXPECT_FLOAT_EQ(at<float>(f, 0), -0.5f);

  TDCSound3D w;
  w.Enabled = true;
  std::vector<std::int16_t> st{1000, -1000};
  w.Process(st.data(), 4, 16, 2, false);
  EXPECT_EQ(st, (std::vector<std::int16_t>{828, -828}));
  std::vector<std::int16_t> six(6, 1000), sixBefore = six;
  w.Process(six.data(), 12, 16, 6, false);
  EXPECT_EQ(six, sixBefore) << "stereo only";
}

TEST(DspComponents, DisabledOddWidthsAndChunking) {
  std::vector<std::int16_t> ramp(4000);
  // Runs from -14000 to 13993, so tripling it passes the 16-bit limits at both ends and brings
  // clipping into the comparison.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = std::int16_t(i * 7 - 14000);
  TDCAmplify off;
  off.SetVolume(0, 30000);
  auto copy = ramp;
  off.Process(copy.data(), int(copy.size() * 2), 16, 2, false);
  EXPECT_EQ(copy, ramp) << "Enabled off";
  TDCAmplify a;
  a.Enabled = true;
  a.SetVolume(0, 30000);
  copy = ramp;
  a.Process(copy.data(), int(copy.size() * 2), 12, 2, false);
  EXPECT_EQ(copy, ramp) << "12 bits is no format";
  std::vector<std::vector<std::int16_t>> results;
  // The 8000-byte buffer is taken with sizes that include 1 and 7, neither a multiple of the
  // 4-byte stereo frame. The ramp is copied afresh each time because Process works in place.
  for (std::uint32_t chunk : {0u, 1u, 8192u, 7u}) {
    a.SampleSize = chunk;
    copy = ramp;
    a.Process(copy.data(), int(copy.size() * 2), 16, 2, false);
    results.push_back(copy);
  }
  // Shows only that the chunk size does not change the result; the values themselves are checked
  // in the format test.
  for (auto& r : results) EXPECT_EQ(r, results[0]);
}

}  // namespace
