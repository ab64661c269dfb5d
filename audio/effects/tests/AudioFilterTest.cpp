// The effect toolbox's own tools: the stereo tools, the time equaliser and the filter helpers
// against the cookbook and windowed-sinc formulas.
#include <gtest/gtest.h>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>
#include "audio/effects/AudioFilter.h"

namespace {

TEST(AudioFilter, StereoTools) {
  TAudioFilter f;
  std::vector<std::int16_t> s{1, 2, 3, 4, 5, 6};
  f.DeleteSound(true, reinterpret_cast<std::uint8_t*>(s.data()), 12, 2, 16);
  EXPECT_EQ(s, (std::vector<std::int16_t>{0, 2, 0, 4, 0, 6}));
  std::vector<std::int16_t> mono{1, 2, 3};
  f.DeleteSound(true, reinterpret_cast<std::uint8_t*>(mono.data()), 6, 1, 16);
  EXPECT_EQ(mono, (std::vector<std::int16_t>{1, 2, 3}));
  // n bytes: n / 4 frames and nothing beyond.
  std::vector<std::int16_t> guard{1, 2, 3, 4, 77};
  f.CopySound(true, reinterpret_cast<std::uint8_t*>(guard.data()), 9, 2, 16);
  EXPECT_EQ(guard, (std::vector<std::int16_t>{2, 2, 4, 4, 77}));
  std::vector<std::int16_t> swap{1, 2};
  f.ChangeLR(reinterpret_cast<std::uint8_t*>(swap.data()), 4, 2, 16);
  EXPECT_EQ(swap, (std::vector<std::int16_t>{2, 1}));
  std::vector<std::int16_t> voice{500, 500, 30000, -30000};
  // The count here is 2 frames, where the calls above pass bytes. The second frame differs by
  // 60000, which must saturate at both ends of the range; a wrapped or halved difference would
  // give other values.
  f.RemoveVoice(reinterpret_cast<std::uint8_t*>(voice.data()), 2, 2, 16);
  EXPECT_EQ(voice, (std::vector<std::int16_t>{0, 0, -32768, 32767}));
  std::vector<std::int16_t> band(2000);
  // The added 1000 on odd samples makes left and right differ, so the equality checked below can
  // only come from the filter.
  for (size_t i = 0; i < band.size(); ++i) band[i] = std::int16_t(8000 * std::sin(i * 0.3) + (i % 2) * 1000);
  f.VoicePassFilter(reinterpret_cast<std::uint8_t*>(band.data()), 44100, int(band.size() * 2), 2, 16);
  for (size_t i = 0; i < band.size(); i += 2) ASSERT_EQ(band[i], band[i + 1]);
  std::vector<std::int16_t> six(12, 5), sixBefore = six;
  f.VoicePassFilter(reinterpret_cast<std::uint8_t*>(six.data()), 44100, 24, 6, 16);
  EXPECT_EQ(six, sixBefore);
}

// Gain in dB of the time equaliser for a sine sent equally to both channels. Only the second half
// of the second is measured, so the filter's start-up does not count, and the input energy is
// computed afresh because the buffer is processed in place.
double sineGain(TAudioFilter& f, double freq, int rate) {
  const int n = rate;  // one second, mono
  std::vector<std::int16_t> s(size_t(n) * 2);
  for (int i = 0; i < n; ++i) s[size_t(i) * 2] = s[size_t(i) * 2 + 1] = std::int16_t(3000 * std::sin(2 * std::numbers::pi * freq * i / rate));
  f.TimeEQ_Process(s.data(), n, rate, 2, 16);
  double in = 0, out = 0;
  for (int i = n / 2; i < n; ++i) {
    const double x = 3000 * std::sin(2 * std::numbers::pi * freq * i / rate);
    in += x * x;
    out += double(s[size_t(i) * 2]) * s[size_t(i) * 2];
  }
  return 10 * std::log10(out / in);
}

TEST(AudioFilter, TimeEqualizerFlatAndOneBand) {
  TAudioFilter flat;
  std::vector<std::int16_t> noise(8000);
  // The subtraction is unsigned and wraps below zero; narrowing to 16 bits brings the negative
  // value back, so i = 0 gives -10000.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = std::int16_t((i * 7919) % 20000 - 10000);
  auto copy = noise;
  flat.TimeEQ_Process(copy.data(), 4000, 44100, 2, 16);
  EXPECT_EQ(copy, noise) << "every band at 100 is the identity";

  TAudioFilter boost;
  boost.FTimeEq_FEQDB[4] = 200;  // 1 kHz at the top of the range
  boost.FTimeEq_FCal = true;
  EXPECT_NEAR(sineGain(boost, 1000, 44100), 12.0, 1.0);
  TAudioFilter low;
  low.FTimeEq_FCal = true;
  // Zero frames leave copy untouched and only run the band setup. The call at 32000 Hz does not
  // set FTimeEq_FCal again, so the change of rate alone has to trigger it.
  low.TimeEQ_Process(copy.data(), 0, 22050, 2, 16);
  EXPECT_EQ(low.FTimeEq_FKK, 7) << "at 22050 Hz the bands up to 6000 Hz";
  low.TimeEQ_Process(copy.data(), 0, 32000, 2, 16);
  EXPECT_EQ(low.FTimeEq_FKK, 9) << "a new rate recomputes the bands";
}

// The loop checks that BiquadProcess agrees with the stored coefficients, which a wrong design
// could still pass; the values at the end pin down the designs themselves.
TEST(AudioFilter, BiquadMatchesTheCookbook) {
  // Magnitude of each kind at a few frequencies against the analytic transfer function.
  for (int kind = 0; kind <= 6; ++kind) {
    auto f = BiquadCreate(kind, 6.0f, 1000.0f, 48000.0f, 1.0f);
    ASSERT_TRUE(f);
    for (double freq : {100.0, 1000.0, 5000.0}) {
      const double w = 2 * std::numbers::pi * freq / 48000;
      // H(e^jw) from the stored coefficients.
      const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
      const auto h = (f->c[0] + f->c[1] * z1 + f->c[2] * z2) / (1.0 + f->c[3] * z1 + f->c[4] * z2);
      // A copy, so that each frequency starts from the fresh state of f.
      TBiquad run = *f;
      double peak = 0;
      for (int i = 0; i < 48000; ++i) {
        const float y = BiquadProcess(run, float(std::sin(w * i)));
        // The first half second lets the transient die away. At 1000 and 5000 Hz the sine is
        // sampled at 48 phases 7.5 degrees apart, so the largest sample misses the true peak by at
        // most 3.75 degrees, or 0.2 percent, well within the tolerance of 1 percent.
        if (i > 24000) peak = std::max(peak, double(std::fabs(y)));
      }
      EXPECT_NEAR(peak, std::abs(h), 0.01 * std::max(1.0, std::abs(h))) << "kind " << kind << " at " << freq;
    }
  }
  // The designs themselves: each kind's defining value.
  auto mag = [](int kind, double freq) {
    auto f = BiquadCreate(kind, 6.0f, 1000.0f, 48000.0f, 1.0f);
    const double w = 2 * std::numbers::pi * freq / 48000;
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
    return std::abs((f->c[0] + f->c[1] * z1 + f->c[2] * z2) / (1.0 + f->c[3] * z1 + f->c[4] * z2));
  };
  const double g6 = std::pow(10.0, 6.0 / 20);
  EXPECT_NEAR(mag(0, 0), 1.0, 1e-9) << "low-pass passes 0 Hz";
  EXPECT_NEAR(mag(1, 24000), 1.0, 1e-9) << "high-pass passes Nyquist";
  EXPECT_NEAR(mag(2, 1000), 1.0, 1e-9) << "band-pass peaks at 0 dB";
  EXPECT_NEAR(mag(3, 1000), 0.0, 1e-9) << "notch";
  EXPECT_NEAR(mag(4, 1000), g6, 1e-6) << "peaking +6 dB";
  EXPECT_NEAR(mag(5, 0), g6, 1e-6) << "low shelf +6 dB";
  EXPECT_NEAR(mag(6, 24000), g6, 1e-6) << "high shelf +6 dB";
  EXPECT_FALSE(BiquadCreate(7, 0, 1000, 48000, 1));
}

TEST(AudioFilter, FirDesign) {
  for (int window = 0; window <= 6; ++window) {
    unsigned n = 31;
    const float w[1] = {0.25f};
    const std::vector<float> c = design_fir(n, w, 0, window, 8.0f);
    ASSERT_EQ(c.size(), 31u);
    double dc = 0;
    for (float v : c) dc += v;
    EXPECT_NEAR(dc, 1.0, 1e-5) << "unity at 0 Hz, window " << window;
    for (unsigned i = 0; i < n / 2; ++i) EXPECT_NEAR(c[i], c[n - 1 - i], 1e-6) << "linear phase";
  }
  unsigned even = 256;
  const float w[1] = {0.5f};
  const std::vector<float> hp = design_fir(even, w, 1, 2, 0);
  EXPECT_EQ(even, 257u) << "a high-pass of even length gets one more tap";
  // Alternating signs evaluate the response at half the sample rate. A symmetric filter of even
  // length is always zero there, which is why the high-pass needs the extra tap.
  double nyquist = 0;
  for (size_t i = 0; i < hp.size(); ++i) nyquist += (i % 2 ? -1.0 : 1.0) * hp[i];
  EXPECT_NEAR(std::fabs(nyquist), 1.0, 1e-4);
  unsigned zero = 0;
  EXPECT_TRUE(design_fir(zero, w, 0, 2, 0).empty());
  // Ring filters: the n entries before pos, oldest first.
  const float coefs[3] = {1, 10, 100};
  const float ring[5] = {1, 2, 3, 4, 5};
  // The weights 1, 10 and 100 expose the order of the entries. Position 4 reads slots 1 to 3;
  // position 1 in the next check wraps and reads slots 3, 4 and 0.
  EXPECT_FLOAT_EQ(fir_ring_float(ring, 4, 5, 3, coefs), 2 + 30 + 400);
  EXPECT_FLOAT_EQ(fir_ring_float(ring, 1, 5, 3, coefs), 4 + 50 + 100);
  const std::int16_t big[2] = {30000, 30000};
  const float two[2] = {1, 1};
  // The position may equal the ring length: both entries before it are read, and their sum of
  // 60000 is limited.
  EXPECT_EQ(fir_ring_smallint(big, 2, 2, 2, two), 32767) << "clipped before it narrows";
}

}  // namespace

namespace {
// Gain in dB of the FFT equaliser for a mono sine, by RMS without the first 8192 samples. The
// amplitude of 1000 leaves headroom: even 25.4 dB, a factor of 18.6, stays within 16 bits.
double sineGainDb(TAudioFilter& filter, const float bands[10], double hz) {
  std::vector<std::int16_t> x(32768);
  for (std::size_t n = 0; n < x.size(); ++n) x[n] = std::int16_t(std::lrint(1000 * std::sin(2 * std::numbers::pi * hz * double(n) / 44100)));
  auto rms = [&](const std::vector<std::int16_t>& v) {
    double s = 0;
    for (std::size_t i = 8192; i < v.size(); ++i) s += double(v[i]) * v[i];
    return std::sqrt(s / double(v.size() - 8192));
  };
  const double before = rms(x);
  bool update = true;
  // The tests pass the same filter in more than once, so it is flushed before each measurement.
  filter.dsp_Flush(true, false, false, false);
  filter.dsp_Equalizer(x.data(), int(x.size() * 2), 1, 16, bands, &update, false, false);
  EXPECT_FALSE(update);
  return 20 * std::log10(rms(x) / before);
}
}  // namespace

// The ten band volumes reach their frequencies: "EqFreq3000" 100 (60 as the FFT takes it) lifts
// 3 kHz by 12 dB and leaves 440 Hz alone, and the 16 kHz band acts on the bins above 16 kHz.
TEST(AudioFilter, FftEqualizerBands) {
  TAudioFilter filter;
  const float three[10] = {0, 0, 0, 0, 0, 60, 0, 0, 0, 0};
  // A band value v corresponds to a factor of 10^(v / 100): 60 gives 3.98, or 12 dB.
  EXPECT_NEAR(sineGainDb(filter, three, 3000), 12.0, 0.5);
  EXPECT_NEAR(sineGainDb(filter, three, 440), 0.0, 0.5);
  TAudioFilter top;
  const float sixteen[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 60};
  EXPECT_NEAR(sineGainDb(top, sixteen, 18000), 12.0, 0.5);
  EXPECT_NEAR(sineGainDb(top, sixteen, 1000), 0.0, 0.5);
  // Band volumes beyond the equalizer's range are clamped, not wrapped.
  TAudioFilter loud;
  const float huge[10] = {0, 0, 0, 0, 0, 500, 0, 0, 0, 0};
  EXPECT_NEAR(sineGainDb(loud, huge, 3000), 25.4, 0.5);  // 127: 10^1.27
}
