/*
 * Checks speaker layouts, gain matrices, the automatic gain and the 16-bit stereo downmix against
 * expected values. The mixer tests set an input and an output layout, have calc_matrix turn the
 * pair into Fmatrix, then read the matrix or run mix on one float buffer per channel, which is
 * overwritten in place. Fmatrix follows a changed layout or level once calc_matrix has run again,
 * so the order is set, calculate, mix.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "audio/transform/AudioMixer.h"

namespace {

TMixer mixerFor(int in, int out, int dolby = 0) {
  TMixer m;
  m.Fin_mode.set_mode(in, 0);
  m.Fout_mode.set_mode(out, dolby);
  m.calc_matrix();
  return m;
}

TEST(Speakers, LayoutsAndChannelCounts) {
  const TSpeakers s51(15);
  EXPECT_EQ(s51.nchans(), 6);
  EXPECT_EQ(s51.Fchannels, 63);
  EXPECT_EQ(s51.Forder[3], spLFE);
  EXPECT_EQ(s51.Forder[6], spNone);
  EXPECT_EQ(TSpeakers(0).Fchannels, 4);
  EXPECT_TRUE(TSpeakers(0).Has(spL));
  EXPECT_EQ(TSpeakers(4 | 16).nchans(), 3) << "only the low four bits choose the layout";
  // Pairs of channel count and expected mode; 8 and 0 channels both give mode 0.
  const int counts[][2] = {{1, 1}, {2, 2}, {3, 4}, {4, 6}, {5, 7}, {6, 15}, {8, 0}, {0, 0}};
  for (auto [channels, mode] : counts) EXPECT_EQ(ChannelsToSpeakerMode(channels), mode) << channels;
  EXPECT_EQ(WaveChannelMask(s51), 0x3Fu);
  // 0x107 is the three front bits (0x7) plus back centre (0x100): the single surround is reported
  // as a rear centre speaker.
  EXPECT_EQ(WaveChannelMask(TSpeakers(5)), 0x107u);
}

TEST(Mixer, Matrices) {
  const float k = 0.70710677f;
  struct TCase {
    const char* name;
    int in, out, dolby;
    std::vector<std::tuple<int, int, float>> entries;  // (from, to, gain); every other entry 0
  };
  const TCase cases[] = {
      {"stereo to stereo", 2, 2, 0, {{spL, spL, 1}, {spR, spR, 1}}},
      {"5.1 to stereo", 15, 2, 0,
       {{spL, spL, 1}, {spR, spR, 1}, {spC, spL, 1}, {spC, spR, 1}, {spSL, spL, 1}, {spSR, spR, 1}, {spLFE, spL, 1},
        {spLFE, spR, 1}}},
      // The rear entries are set for any input without a single surround; unused here.
      {"stereo to mono", 2, 1, 0,
       {{spL, spC, k}, {spR, spC, k}, {spL, spL, 1}, {spR, spR, 1}, {spSL, spC, k}, {spSR, spC, k},
        {spSideL, spC, k}, {spSideR, spC, k}}},
      {"stereo to 3/2 widens", 2, 7, 0,
       {{spL, spL, 1}, {spR, spR, 1}, {spL, spC, k}, {spR, spC, k}, {spL, spSL, 0.5f}, {spR, spSL, -0.5f},
        {spL, spSR, -0.5f}, {spR, spSR, 0.5f}}},
      {"3/2 to Pro Logic II", 7, 2, 3,
       {{spL, spL, 1}, {spR, spR, 1}, {spC, spL, 0.7071f}, {spC, spR, 0.7071f}, {spSL, spL, -0.866f},
        {spSR, spL, -0.5f}, {spSL, spR, 0.5f}, {spSR, spR, 0.866f}}},
  };
  for (const TCase& c : cases) {
    const TMixer m = mixerFor(c.in, c.out, c.dolby);
    TMixmixer_matrix_t want{};
    // want starts at zero and is indexed [from][to], so an unlisted gain found in Fmatrix fails
    // just as a wrong one does.
    for (auto [a, b, g] : c.entries) want[size_t(a)][size_t(b)] = g;
    for (int a = 0; a < 10; ++a)
      for (int b = 0; b < 10; ++b) EXPECT_NEAR(m.Fmatrix[a][b], want[a][b], 1e-6) << c.name << " m[" << a << "][" << b << "]";
  }
}

TEST(Mixer, MatrixIsRecomputedNotAddedToAndClamped) {
  TMixer m = mixerFor(15, 2);
  m.Fin_mode.set_mode(2, 0);
  m.calc_matrix();
  EXPECT_EQ(m.Fmatrix[spSL][spL], 0.0f) << "left from the 5.1 matrix";
  m.Fin_mode.set_mode(3, 0);
  m.Fout_mode.set_mode(1, 0);
  m.Fclev = 3;
  m.calc_matrix();
  EXPECT_EQ(m.Fmatrix[spC][spC], 4.0f);
}

TEST(Mixer, AutomaticGainHoldsThePeakAndDriftsBack) {
  TMixer m = mixerFor(15, 2);
  const int n = 256;
  std::vector<std::vector<float>> ch(10, std::vector<float>(n, 32767.0f));
  TMixsample_buffer_t b;
  for (int c = 0; c < 10; ++c) b[size_t(c)] = ch[size_t(c)].data();
  m.mix(b, n);
  // At gain 1 each output would sum four full-scale inputs (left takes L, C, SL and LFE), 131068
  // in all; the automatic gain has to bring that under 32767 * 0.7071, about 23170.
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < n; ++i) ASSERT_LE(std::fabs(ch[size_t(c)][size_t(i)]), 32767.0f * 0.7071068f + 0.5f);
  for (int c = 2; c < 6; ++c) EXPECT_EQ(ch[size_t(c)][0], 0.0f) << "beyond the output's channels";
  const float reduced = m.Fgain;
  EXPECT_LT(reduced, 1.0f);
  for (auto& v : ch) std::fill(v.begin(), v.end(), 0.0f);
  m.mix(b, n);
  EXPECT_NEAR(m.Fgain, reduced * 1.0002f, 1e-6);
}

TEST(Mixer, BoostAndReset) {
  TMixer m;
  m.SetBoost(true);
  // 3 differs from the boosted gain of 10, so a repeated SetBoost that restarted the gain would
  // show.
  m.Fgain = 3;
  m.SetBoost(true);
  EXPECT_EQ(m.Fmaster, 10.0f);
  EXPECT_EQ(m.Fgain, 3.0f) << "a second switch-on changes nothing";
  m.reset();
  EXPECT_EQ(m.Fgain, 10.0f);
}

TEST(Mixer, DownMixToStereo16) {
  // 5.1 with a quiet tone on the centre only: both outputs carry it at the centre level.
  const int frames = 64;
  std::vector<std::int16_t> src(size_t(frames) * 6, 0);
  for (int n = 0; n < frames; ++n) src[size_t(n) * 6 + 2] = std::int16_t(1000);
  std::int16_t* dest = nullptr;
  // 64 frames of six samples go in as 768 bytes and come out as 64 * 2 channels * 2 bytes = 256.
  // The function allocates dest and the caller releases it with delete[].
  EXPECT_EQ(DownMixToStereo16(16, 6, int(src.size() * 2), dest, src.data()), frames * 4);
  ASSERT_NE(dest, nullptr);
  EXPECT_EQ(dest[0], 1000);
  EXPECT_EQ(dest[1], 1000);
  delete[] dest;
  dest = nullptr;
  // 36 bytes are two whole six-channel frames of 24 bits, so it is the sample width that is turned
  // down; dest stays null.
  EXPECT_EQ(DownMixToStereo16(24, 6, 36, dest, src.data()), 0);
  EXPECT_EQ(dest, nullptr);
}

}  // namespace
