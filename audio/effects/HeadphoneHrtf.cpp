#include "audio/effects/HeadphoneHrtf.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "audio/effects/FilterHelpers.h"
#include "audio/effects/HrtfKemar.h"

namespace {
std::int16_t clip16(double v) { return std::int16_t(std::clamp(std::nearbyint(v), -32768.0, 32767.0)); }

// The first of the first 64 taps above 0.001, else 0.
int pulse_detect(const float* h) {
  for (int i = 0; i < 64; ++i)
    if (std::abs(h[i]) > 0.001f) return i;
  return 0;
}

float conv(int nx, int nk, const float* sx, const float* sk, int offset) {
  float sum = 0;
  for (int j = 0; j < nk; ++j) sum += sx[(offset + j) % nx] * sk[j];
  return sum;
}
}  // namespace

void TAudioHeadPhone2::done() { made = false; }

void TAudioHeadPhone2::create(int srate) {
  for (auto* ring : {&lf, &rf, &lr, &rr, &cf, &ba_l, &ba_r}) ring->assign(kRing, 0.0f);
  cyc_pos = kRing - 1;
  for (int i = 0; i < 6; ++i) {
    offset[i] = pulse_detect(HrtfResponses[i]);
    ir[i] = HrtfResponses[i] + offset[i];
  }
  unsigned taps = kBassTaps;
  const float w[1] = {360.0f / float(srate)};
  bass = design_fir(taps, w, 0, 6, float(4 * std::numbers::pi));
  for (float& c : bass) c *= float(std::numbers::sqrt2);
  bass.resize(kBassTaps, 0.0f);
  made = true;
}

int TAudioHeadPhone2::process(int srate, int nch, const std::int16_t* in, std::int16_t* out, int numsamples,
                              const std::vector<int>& speakers) {
  if (srate <= 0 || nch <= 0 || !in || !out) return 1;
  if (!made || nch != oldch || srate != oldfreq) {
    oldch = nch;
    oldfreq = srate;
    const int bits[6] = {1, 2, 16, 32, 4, 8};
    const int sides[6] = {0, 0, 512, 1024, 0, 0};  // side speakers stand in for absent back ones
    const int listed = std::min<int>({nch, 6, int(speakers.size())});
    for (int i = 0; i < 6; ++i) {
      indexes[i] = -1;
      for (int c = 0; c < listed && indexes[i] < 0; ++c)
        if (speakers[std::size_t(c)] == bits[i]) indexes[i] = c;
      for (int c = 0; c < listed && indexes[i] < 0 && sides[i]; ++c)
        if (speakers[std::size_t(c)] == sides[i]) indexes[i] = c;
    }
    create(srate);
  }
  enum { cfR, afR, ofR, arR, orR };
  for (int f = 0; f < numsamples; ++f) {
    float x[6];
    for (int i = 0; i < 6; ++i) x[i] = indexes[i] >= 0 ? in[std::ptrdiff_t(f) * nch + indexes[i]] / 32767.0f : 0.0f;
    const int k = cyc_pos;
    const std::size_t u = std::size_t(k);
    lf[u] = x[0], rf[u] = x[1], lr[u] = x[2], rr[u] = x[3], cf[u] = x[4];
    ba_l[u] = x[0] + x[4] + x[2];
    ba_r[u] = x[4] + x[1] + x[3];
    lf[u] += 0.1414213562f * cf[std::size_t((k + 360) % kRing)];
    rf[u] += 0.1414213562f * cf[std::size_t((k + 360) % kRing)];
    float left = conv(kRing, kTaps, cf.data(), ir[cfR], k + offset[cfR]) + conv(kRing, kTaps, lf.data(), ir[afR], k + offset[afR]) +
                 conv(kRing, kTaps, rf.data(), ir[ofR], k + offset[ofR]) + conv(kRing, kTaps, lr.data(), ir[arR], k + offset[arR]) +
                 conv(kRing, kTaps, rr.data(), ir[orR], k + offset[orR]);
    float right = conv(kRing, kTaps, cf.data(), ir[cfR], k + offset[cfR]) + conv(kRing, kTaps, rf.data(), ir[afR], k + offset[afR]) +
                  conv(kRing, kTaps, lf.data(), ir[ofR], k + offset[ofR]) + conv(kRing, kTaps, rr.data(), ir[arR], k + offset[arR]) +
                  conv(kRing, kTaps, lr.data(), ir[orR], k + offset[orR]);
    const float bl = conv(kRing, kBassTaps, ba_l.data(), bass.data(), k), br = conv(kRing, kBassTaps, ba_r.data(), bass.data(), k);
    left += 0.65f * bl + 0.35f * br;
    right += 0.65f * br + 0.35f * bl;
    if (indexes[5] >= 0) {
      left += 0.7071067812f * x[5];
      right += 0.7071067812f * x[5];
    }
    left *= 0.4472135955f;
    right *= 0.4472135955f;
    const float w = 0.07f * (left - right);
    out[2 * std::ptrdiff_t(f)] = clip16(double(left + w) * 32767.0);
    out[2 * std::ptrdiff_t(f) + 1] = clip16(double(right - w) * 32767.0);
    cyc_pos = cyc_pos == 0 ? kRing - 1 : cyc_pos - 1;
  }
  return 0;
}
