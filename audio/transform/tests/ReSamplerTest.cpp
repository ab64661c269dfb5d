#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <vector>
extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}
#include "audio/transform/ReSampler.h"
#include "outside/pproc/PProcModules.h"

namespace {

std::vector<std::int16_t> sine(int frames, int channels, int rate, double freq, double amp = 12000) {
  std::vector<std::int16_t> s(size_t(frames) * size_t(channels));
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < channels; ++c)
      s[size_t(n) * channels + size_t(c)] =
          std::int16_t(std::lrint(amp * std::sin(2 * std::numbers::pi * freq * (c + 1) * n / rate)));
  return s;
}

// Resamples in blocks of the given sizes (cycled) and joins the outputs.
std::vector<std::int16_t> inBlocks(int from, int to, int mode, int channels, const std::vector<std::int16_t>& in,
                                   std::vector<int> blocks) {
  TAudioStreamResampler r(from, to, true);
  std::vector<std::int16_t> out;
  const int frames = int(in.size()) / channels;
  std::vector<std::int16_t> buf;
  for (int at = 0, b = 0; at < frames; ++b) {
    const int n = std::min(blocks[size_t(b) % blocks.size()], frames - at);
    buf.assign(size_t(n) * channels * to / from + 4096, 0);
    const int got = r.Process(channels, in.data() + std::ptrdiff_t(at) * channels, n, buf.data(), mode);
    out.insert(out.end(), buf.begin(), buf.begin() + std::ptrdiff_t(got) * channels);
    at += n;
  }
  return out;
}

TEST(ReSampler, EqualRatesCopy) {
  const auto in = sine(1000, 2, 44100, 440);
  EXPECT_EQ(inBlocks(44100, 44100, 0, 2, in, {1000}), in);
}

TEST(ReSampler, PointSamplingDoublesEverySample) {
  TAudioStreamResampler r(22050, 44100, true);
  EXPECT_FALSE(r.fHighQuality);
  const auto in = sine(300, 1, 22050, 440);
  const auto out = inBlocks(22050, 44100, 0, 1, in, {300});
  ASSERT_EQ(out.size(), 600u);
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(out[2 * i], in[i]);
    EXPECT_EQ(out[2 * i + 1], in[i]);
  }
}

TEST(ReSampler, DownsamplingKernel) {
  TAudioStreamResampler r(48000, 44100, true);
  EXPECT_EQ(r.samp_frac, std::int32_t(std::lrint(48000.0 * 524288 / 44100)));
  EXPECT_TRUE(r.fHighQuality);
  EXPECT_EQ(r.filter_width, 4);
  for (int p = 0; p < 256; ++p) {
    int sum = 0;
    for (int t = 0; t < 4; ++t) sum += r.filter_bank[size_t(p * 4 + t)];
    EXPECT_NEAR(sum, 16384, 3) << "phase " << p;
  }
}

// One call, ten calls, or an uneven pattern of blocks resample as one stream.
TEST(ReSampler, BlocksJoinAsOneStream) {
  RegisterPProcModules();
  struct TCase {
    int from, to, mode, channels;
  };
  for (const TCase& c : {TCase{48000, 44100, 0, 2}, TCase{44100, 48000, 0, 2}, TCase{48000, 44100, 2, 2},
                         TCase{22050, 48000, 3, 1}, TCase{48000, 44100, 4, 2}, TCase{32000, 48000, 6, 2}}) {
    const auto in = sine(9990, c.channels, c.from, 997);
    const auto whole = inBlocks(c.from, c.to, c.mode, c.channels, in, {9990});
    EXPECT_EQ(inBlocks(c.from, c.to, c.mode, c.channels, in, {999}), whole) << c.mode << " " << c.from;
    if (c.mode < 4) {  // libsamplerate keeps its own buffering, so uneven blocks may end elsewhere
      EXPECT_EQ(inBlocks(c.from, c.to, c.mode, c.channels, in, {1, 7, 999}), whole) << c.mode << " " << c.from;
    }
    // libsamplerate holds back its filter delay until more input comes.
    const double want = 9990.0 * c.to / c.from;
    EXPECT_NEAR(double(whole.size()) / c.channels, want, c.mode < 4 ? 40 : 300) << c.mode << " " << c.from;
  }
}

TEST(ReSampler, ChannelsKeepTheirOwnHistory) {
  const auto stereo = sine(5000, 2, 48000, 500);
  std::vector<std::int16_t> left, right;
  for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]), right.push_back(stereo[i + 1]);
  const auto both = inBlocks(48000, 44100, 0, 2, stereo, {700});
  const auto l = inBlocks(48000, 44100, 0, 1, left, {700}), r = inBlocks(48000, 44100, 0, 1, right, {700});
  ASSERT_EQ(both.size(), l.size() * 2);
  for (size_t i = 0; i < l.size(); ++i) {
    ASSERT_EQ(both[2 * i], l[i]);
    ASSERT_EQ(both[2 * i + 1], r[i]);
  }
}

// The polyphase modes against libswresample with the same filter (16 taps at 1024 phases).
TEST(ReSampler, PolyphaseMatchesLibswresample) {
  for (int mode : {2, 3}) {
    const int from = 48000, to = 44100;
    const auto in = sine(20000, 1, from, 1000);
    const auto ours = inBlocks(from, to, mode, 1, in, {4096});
    SwrContext* swr = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    ASSERT_EQ(swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, to, &mono, AV_SAMPLE_FMT_S16, from, 0, nullptr), 0);
    av_opt_set_int(swr, "filter_size", 16, 0);
    av_opt_set_int(swr, "phase_shift", 10, 0);
    av_opt_set_int(swr, "exact_rational", 0, 0);
    av_opt_set_int(swr, "linear_interp", 0, 0);
    av_opt_set_double(swr, "cutoff", 1.0, 0);
    av_opt_set_int(swr, "filter_type", mode == 2 ? SWR_FILTER_TYPE_BLACKMAN_NUTTALL : SWR_FILTER_TYPE_KAISER, 0);
    av_opt_set_int(swr, "kaiser_beta", 16, 0);
    ASSERT_EQ(swr_init(swr), 0);
    std::vector<std::int16_t> ref(in.size() * 2);
    const std::uint8_t* src = reinterpret_cast<const std::uint8_t*>(in.data());
    std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(ref.data());
    const int got = swr_convert(swr, &dst, int(ref.size()), &src, int(in.size()));
    swr_free(&swr);
    ASSERT_GT(got, 0);
    // Compare away from the start, where the two pad differently, at the best alignment.
    int bestWorst = 1 << 30, bestShift = 0;
    for (int shift = -20; shift <= 20; ++shift) {
      int worst = 0;
      for (int i = 200; i < std::min(got, int(ours.size())) - 200; ++i) worst = std::max(worst, std::abs(ours[i] - ref[i + shift]));
      if (worst < bestWorst) bestWorst = worst, bestShift = shift;
    }
    EXPECT_LE(bestWorst, 2) << "mode " << mode << ", best shift " << bestShift;
  }
}

// A 20 Hz to 20 kHz sweep at 44.1 kHz to 48 kHz in stereo (both channels in one pass) against
// libswresample with the same filter: below 18 kHz the two differ by their coefficient rounding
// only. Each rounds its taps to 16 bits (libswresample's own 16-bit path lies 88 dB from its
// double one here), so 84 dB is what two such banks can share.
TEST(ReSampler, SweepMatchesLibswresampleBelow18kHz) {
  const int from = 44100, to = 48000, frames = 4 * from;
  std::vector<std::int16_t> in(size_t(frames) * 2);
  for (int n = 0; n < frames; ++n) {
    const double t = double(n) / from;
    const auto v = std::int16_t(std::lrint(0.9 * 32767 * std::sin(2 * std::numbers::pi * (20 * t + 19980.0 / 8 * t * t))));
    in[size_t(n) * 2] = in[size_t(n) * 2 + 1] = v;
  }
  const auto ours = inBlocks(from, to, 2, 2, in, {4096});
  SwrContext* swr = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  ASSERT_EQ(swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, to, &stereo, AV_SAMPLE_FMT_S16, from, 0, nullptr), 0);
  av_opt_set_int(swr, "filter_size", 16, 0);
  av_opt_set_int(swr, "phase_shift", 10, 0);
  av_opt_set_int(swr, "exact_rational", 0, 0);
  av_opt_set_int(swr, "linear_interp", 0, 0);
  av_opt_set_double(swr, "cutoff", 1.0, 0);
  av_opt_set_int(swr, "filter_type", SWR_FILTER_TYPE_BLACKMAN_NUTTALL, 0);
  ASSERT_EQ(swr_init(swr), 0);
  std::vector<std::int16_t> ref(in.size() * 2);
  const std::uint8_t* src = reinterpret_cast<const std::uint8_t*>(in.data());
  std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(ref.data());
  const int got = swr_convert(swr, &dst, int(ref.size() / 2), &src, frames);
  swr_free(&swr);
  ASSERT_GT(got, 0);
  // Up to 18 kHz: the sweep passes it at (18000 - 20) / 4995 s.
  const int last = std::min({int(18000 - 20) * to / 4995, got, int(ours.size() / 2)});
  for (int c = 0; c < 2; ++c) {
    double signal = 0, noise = 0;
    for (int i = 2000; i < last; ++i) {
      const double r = ref[size_t(i) * 2 + size_t(c)], d = ours[size_t(i) * 2 + size_t(c)] - r;
      signal += r * r;
      noise += d * d;
    }
    EXPECT_GE(10 * std::log10(signal / std::max(noise, 1e-9)), 84) << "channel " << c;
  }
}

// A 1 kHz tone from 44.1 to 48 kHz through each windowed and library mode keeps its level, and
// what is left once the tone is fitted away (distortion and noise) lies 75 dB below it.
TEST(ReSampler, ToneThroughEachModeIsClean) {
  RegisterPProcModules();
  const int from = 44100, to = 48000;
  const auto in = sine(from * 2, 1, from, 1000, 16384);
  for (int mode : {1, 2, 3, 4}) {
    SCOPED_TRACE(mode);
    const auto out = inBlocks(from, to, mode, 1, in, {4096});
    ASSERT_GT(out.size(), size_t(to + 4800));
    const double w = 2 * std::numbers::pi * 1000 / to;
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0, energy = 0;
    for (int i = 0; i < to; ++i) {
      const double x = out[size_t(4800 + i)], s = std::sin(w * i), co = std::cos(w * i);
      ss += s * s, cc += co * co, sc += s * co, xs += x * s, xc += x * co, energy += x * x;
    }
    const double det = ss * cc - sc * sc, a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    double residual = 0;
    for (int i = 0; i < to; ++i) {
      const double d = out[size_t(4800 + i)] - a * std::sin(w * i) - b * std::cos(w * i);
      residual += d * d;
    }
    EXPECT_NEAR(20 * std::log10(std::hypot(a, b) / 16384), 0, 0.1);
    EXPECT_LE(10 * std::log10(residual / energy), -75);
  }
}

}  // namespace
