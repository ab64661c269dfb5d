/*
 * Turns up to six speaker channels into a left and a right ear signal by convolution. For each
 * frame, process writes the speaker signals and two bass mixes into rings, sums the responses for
 * both ears, adds bass and LFE, then scales and clips. The rings fill backwards, so reading
 * forward from the current position goes from the newest sample into the past. They carry over
 * between calls; done makes the next call start afresh.
 */
#include "audio/effects/HeadphoneHrtf.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "audio/effects/FilterHelpers.h"
#include "audio/effects/HrtfKemar.h"

namespace {

// The first of the first 64 taps above 0.001, else 0.
int pulse_detect(const float* h) {
  for (int i = 0; i < 64; ++i)
    if (std::abs(h[i]) > 0.001f) return i;
  return 0;
}

// The rings hold every sample twice, at k and k + kRing, so a response never wraps.
float conv(const std::vector<float>& ring, const float* taps, int n, int at) { return dot_float(ring.data() + at, taps, n); }
}  // namespace

void TAudioHeadPhone2::done() { made = false; }

void TAudioHeadPhone2::create(int srate) {
  for (auto* ring : {&lf, &rf, &lr, &rr, &cf, &ba_l, &ba_r}) ring->assign(2 * kRing, 0.0f);
  cyc_pos = kRing - 1;
  for (int i = 0; i < 6; ++i) {
    // The skipped taps are made up for by reading the ring that many samples further back, which
    // keeps the delay between the ears.
    offset[i] = pulse_detect(HrtfResponses[i]);
    ir[i] = HrtfResponses[i] + offset[i];
  }
  unsigned taps = kBassTaps;
  // 1.0 is half the sample rate, so this is 180 Hz: 0.0075 at 48000.
  const float w[1] = {360.0f / float(srate)};
  bass = design_fir(taps, w, 0, 6, float(4 * std::numbers::pi));
  for (float& c : bass) c *= float(std::numbers::sqrt2);
  bass.resize(kBassTaps, 0.0f);
  made = true;
}

int TAudioHeadPhone2::process(int srate, int nch, const std::int16_t* in, std::int16_t* out, int numsamples,
                              const std::vector<int>& speakers) {
  if (srate <= 0 || nch <= 0 || !in || !out) return 1;
  // The channel map is built only here: a new speakers list at the same rate and channel count
  // needs done() first.
  if (!made || nch != oldch || srate != oldfreq) {
    oldch = nch;
    oldfreq = srate;
    const int bits[6] = {1, 2, 16, 32, 4, 8};
    const int sides[6] = {0, 0, 512, 1024, 0, 0};  // side speakers stand in for absent back ones
    const int listed = std::min<int>({nch, 6, int(speakers.size())});
    // Speakers 1, 2, 4, 8, 512, 1024 give indexes 0, 1, 4, 5, 2, 3; -1 marks an absent one.
    for (int i = 0; i < 6; ++i) {
      indexes[i] = -1;
      for (int c = 0; c < listed && indexes[i] < 0; ++c)
        if (speakers[std::size_t(c)] == bits[i]) indexes[i] = c;
      for (int c = 0; c < listed && indexes[i] < 0 && sides[i]; ++c)
        if (speakers[std::size_t(c)] == sides[i]) indexes[i] = c;
    }
    create(srate);
  }
  // Places in ir: centre, front to the same ear and to the opposite one, then the same two for the
  // rear.
  enum { cfR, afR, ofR, arR, orR };
  for (int f = 0; f < numsamples; ++f) {
    float x[6];
    for (int i = 0; i < 6; ++i) x[i] = indexes[i] >= 0 ? in[std::ptrdiff_t(f) * nch + indexes[i]] / 32767.0f : 0.0f;
    const int k = cyc_pos;
    const std::size_t u = std::size_t(k);
    // The centre of 360 frames ago, 7.5 ms at 48000, joins the fronts as a faint echo.
    const float centre = 0.1414213562f * cf[std::size_t((k + 360) % kRing)];
    const float now[7] = {x[0] + centre, x[1] + centre, x[2], x[3], x[4], x[0] + x[4] + x[2], x[4] + x[1] + x[3]};
    std::vector<float>* rings[7] = {&lf, &rf, &lr, &rr, &cf, &ba_l, &ba_r};
    for (int r = 0; r < 7; ++r) (*rings[r])[u] = (*rings[r])[u + kRing] = now[r];
    // A ring no speaker feeds holds zeros: its responses add exactly nothing.
    const bool centred = indexes[4] >= 0, backs = indexes[2] >= 0 || indexes[3] >= 0;
    const float centreIr = centred ? conv(cf, ir[cfR], kTaps, k + offset[cfR]) : 0.0f;
    float left = centreIr + conv(lf, ir[afR], kTaps, k + offset[afR]) + conv(rf, ir[ofR], kTaps, k + offset[ofR]);
    float right = centreIr + conv(rf, ir[afR], kTaps, k + offset[afR]) + conv(lf, ir[ofR], kTaps, k + offset[ofR]);
    if (backs) {
      left = left + conv(lr, ir[arR], kTaps, k + offset[arR]) + conv(rr, ir[orR], kTaps, k + offset[orR]);
      right = right + conv(rr, ir[arR], kTaps, k + offset[arR]) + conv(lr, ir[orR], kTaps, k + offset[orR]);
    }
    const float bl = conv(ba_l, bass.data(), kBassTaps, k), br = conv(ba_r, bass.data(), kBassTaps, k);
    left += 0.65f * bl + 0.35f * br;
    right += 0.65f * br + 0.35f * bl;
    if (indexes[5] >= 0) {
      left += 0.7071067812f * x[5];
      right += 0.7071067812f * x[5];
    }
    // One over the square root of five, which makes room for the summed paths.
    left *= 0.4472135955f;
    right *= 0.4472135955f;
    // Widens the image: 1 and 0 become 1.07 and -0.07, while equal sides stay as they are.
    const float w = 0.07f * (left - right);
    // The frame's input is already in x, so in and out may be the same buffer when nch is at least
    // 2.
    out[2 * std::ptrdiff_t(f)] = clip16(double(left + w) * 32767.0);
    out[2 * std::ptrdiff_t(f) + 1] = clip16(double(right - w) * 32767.0);
    cyc_pos = cyc_pos == 0 ? kRing - 1 : cyc_pos - 1;
  }
  return 0;
}
