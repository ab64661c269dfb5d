/*
 * Enhances and gates interleaved 16-bit samples in place, using 64-bit integer arithmetic for the
 * signal path. The enhancer first rebuilds its factors and tables if a setting changed, then runs
 * the widener, echo and harmonics over stereo blocks, and last the band extension over the result.
 * The gate splits each sample into bands, scales each band by a slowly moving gain and adds them
 * up again. Both keep filter state per channel between calls, so consecutive blocks of one stream
 * must go through the same object in order.
 */
#include "audio/effects/AudioCrystality.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int kRing = 70005;
// Clamps before narrowing: 40000 becomes 32767, where a bare cast would wrap to a negative sample.
std::int16_t limited(std::int64_t v) { return std::int16_t(std::clamp<std::int64_t>(v, -32768, 32767)); }
// Steps by single samples because the ring length is odd: a left/right pair can lie across the
// end, with one half at 70004 and the other at 0.
int wrapRing(int p) { return p + 1 == kRing ? 0 : p + 1; }
}  // namespace

TAudioCrystality::TAudioCrystality() : lsine(65536, 0), rsine(65536, 0), buf(kRing, 0) { flush(); }

void TAudioCrystality::flush() {
  // No call gets past the check for nch <= 0 with -1, so the comparison is sure to fail. For
  // stereo that also sets the two harmonics trackers zeroed below back to their resting value.
  old_params[0] = -1;  // the factors are made again on the next call
  left0p = right0p = lharmb = rharmb = lhfb = rhfb = 0;
  l0 = l1 = l2 = r0 = r1 = r2 = ls = rs = ll1 = ll2 = rr1 = rr2 = 0;
  // The write position and four read taps, all moving two samples a frame, so the distances stay
  // fixed. A left sample written at 70004 is met by the taps 17499, 27999, 34999 and 35001 frames
  // later. The last tap starts an odd distance away, so its pair is a right sample followed by the
  // left one of the next frame.
  bufPos = 70004;
  bufPos1 = 35006;
  bufPos2 = 14006;
  bufPos3 = 6;
  bufPos4 = 1;
  for (int c = 0; c < kChannels; ++c) {
    shBufPos[c] = shBufPos1[c] = 294;
    cond[c] = 0;
    prev0[c] = prev1[c] = prev2[c] = amplUp[c] = amplDown[c] = 0;
    bandext_energy[c] = bandext_amplitude[c] = {};
  }
}

void TAudioCrystality::process(int nch, std::int16_t* samples, int numsamples, int filter_level, int bext_level, int echo_level,
                               int stereo_level, int feedback_level, int harmonics_level) {
  if (!samples || nch <= 0 || numsamples <= 0) return;
  const int params[7] = {nch, bext_level, echo_level, stereo_level, harmonics_level, filter_level, feedback_level};
  if (!std::equal(std::begin(params), std::end(params), std::begin(old_params))) {
    std::copy(std::begin(params), std::end(params), std::begin(old_params));
    // A divisor for the fed-back band, so a higher level gives a stronger effect: level 0 gives
    // 163840 + 13056 = 176896, level 100 gives 1622 + 256 = 1878. The floor of 1 keeps the later
    // division defined.
    bext_sfactor = std::max<std::int64_t>(1, std::llrint(163840.0 / (bext_level + 1) + (102 - bext_level) * 128));
    echo_sfactor = echo_level;
    stereo_sfactor = stereo_level;
    feedback_sfactor = std::int64_t(feedback_level) * 3 / 2;
    harmonics_sfactor = harmonics_level;
    if (nch == 2) {
      constexpr double pi = 3.141592535;  // as the tables were made
      for (int i = 0; i < 32768; ++i) {
        double a = std::cos(i * pi / 32768 / 2) / 2, b = a;
        if (i < 8192) a += std::cos(i * pi / 8192 / 2) / 8;
        if (i < 5641) b += std::cos(i * pi / 5641.333333 / 2) / 8;
        // Each table is symmetric around 32768, its peak: (0.625 - 0.5) * 32768 * 1.45 = 5939. The
        // right table's extra bump is narrower, so the two channels get different harmonics.
        lsine[std::size_t(32768 + i)] = lsine[std::size_t((32768 - i) & 0xFFFF)] = std::llrint((a - 0.5) * 32768 * 1.45);
        rsine[std::size_t(32768 + i)] = rsine[std::size_t((32768 - i) & 0xFFFF)] = std::llrint((b - 0.5) * 32768 * 1.45);
      }
      lsine[0] = rsine[0] = 0;
      // The harmonics carry a constant at silence that the DC trackers take out over seconds:
      // they start at it, so silence stays silent from the first frame.
      auto atRest = [&](const std::vector<std::int64_t>& table) {
        const std::int64_t t = table[32768] * harmonics_sfactor;
        // The harmonics formula of stereo() at zero input, scaled by 32768 like the trackers. With
        // a level of 64 it gives 5939 * 10000 / 32768 - 2969 = 1812 - 2969 = -1157. A change to
        // that formula has to be repeated here.
        return ((t / 64) * 10000 / 32768 - t / 128) * 32768;
      };
      lharmb = atRest(lsine);
      rharmb = atRest(rsine);
    }
  }
  if (nch == 2) stereo(samples, numsamples);
  bandExtension(samples, numsamples, nch, filter_level);
}

void TAudioCrystality::stereo(std::int16_t* s, int frames) {
  for (int f = 0; f < frames; ++f) {
    const std::int64_t L = s[2 * f], R = s[2 * f + 1];
    // The left/right difference over three frames, added to one side and taken from the other;
    // equal channels give 0 and stay as they are. With L = 1000, R = 0 held and a level of 32, d
    // is 3000 * 32 / 256 = 375, giving 1375 and -375.
    const std::int64_t d = ((L + ll1 + ll2) - (R + rr1 + rr2)) * stereo_sfactor / 256;
    const std::int64_t lw = L + d, rw = R - d;
    ll2 = ll1, ll1 = L, rr2 = rr1, rr1 = R;
    auto take = [&](int& pos, std::int64_t& a, std::int64_t& b) {
      a = buf[std::size_t(pos)];
      pos = wrapRing(pos);
      b = buf[std::size_t(pos)];
      pos = wrapRing(pos);
    };
    std::int64_t a1, b1, a2, b2, a3, b3, a4, b4;
    take(bufPos1, a1, b1);
    take(bufPos2, a2, b2);
    take(bufPos3, a3, b3);
    take(bufPos4, a4, b4);
    const std::int64_t eL = (2 * a1 - b1) / 9 + (2 * b2 - a2) / 8 + ((a3 + a4) / 2 - (a4 - b4)) / 8;
    const std::int64_t eR = (2 * b1 - a1) / 11 + b2 / 9 + ((b3 + b4) / 2 - (a4 - b4)) / 10;
    const std::int64_t oL = left0p + eL * echo_sfactor / 16, oR = right0p + eR * echo_sfactor / 16;
    l0 = lw / 2 + eL;
    r0 = rw / 2 + eR;
    ls = l0 + l1 + l2;
    rs = r0 + r1 + r2;
    // The ring stores the sum of direct sound and earlier echoes, so echoes repeat and fade with
    // the feedback level. The first echo passes through this factor too: at level 0 only zeros are
    // stored, and the echo level then has nothing to scale. Clipping bounds the loop.
    buf[std::size_t(bufPos)] = limited(ls * feedback_sfactor / 256);
    bufPos = wrapRing(bufPos);
    buf[std::size_t(bufPos)] = limited(rs * feedback_sfactor / 256);
    bufPos = wrapRing(bufPos);
    // A running average over about 32 frames, kept with 15 fractional bits. Subtracting it below
    // leaves the faster part of the signal, which drives the harmonics.
    lhfb += (ls * 32768 - lhfb) / 32;
    rhfb += (rs * 32768 - rhfb) / 32;
    const std::int64_t hl = ls - lhfb / 32768, hr = rs - rhfb / 32768;
    // The table index wraps into 0..65535 for any value, negative ones too.
    const std::int64_t tl = lsine[std::size_t((hl / 4 + 32768) & 0xFFFF)] * harmonics_sfactor;
    const std::int64_t tr = rsine[std::size_t((hr / 4 + 32768) & 0xFFFF)] * harmonics_sfactor;
    const std::int64_t HL = (tl / 64) * (hl + 10000) / 32768 - tl / 128;
    const std::int64_t HR = (tr / 64) * (hr + 10000) / 32768 - tr / 128;
    lharmb += (HL * 32768 - lharmb) / 16384;
    rharmb += (HR * 32768 - rharmb) / 16384;
    l2 = l1, l1 = l0, r2 = r1, r1 = r0;
    s[2 * f] = limited(HL - lharmb / 32768 + oL);
    s[2 * f + 1] = limited(HR - rharmb / 32768 + oR);
    // Stored after the output was formed, so the direct sound leaves one frame late.
    left0p = lw;
    right0p = rw;
  }
}

void TAudioCrystality::bandExtension(std::int16_t* s, int frames, int nch, int filter_level) {
  for (int c = 0; c < std::min(nch, kChannels); ++c) {
    // Carried from frame to frame but restarted for each channel and call. Outside filter levels 1
    // to 3 nothing refills it, and the previous frame's result is what gets fed back.
    std::int64_t out = 0;
    for (int f = 0; f < frames; ++f) {
      std::int16_t& sample = s[std::ptrdiff_t(f) * nch + c];
      const std::int64_t x = sample;
      // Three differences in a row, each scaled by about 0.87: a constant input gives 0, and each
      // stage removes more of the low end. The filter level picks the stage.
      const std::int64_t h1 = (x - prev0[c]) * 56880 / 65536;
      const std::int64_t h2 = (h1 - prev1[c]) * 56880 / 65536;
      const std::int64_t h3 = (h2 - prev2[c]) * 56880 / 65536;
      if (filter_level >= 1 && filter_level <= 3) {
        shBuf[c][shBufPos[c]] = limited(filter_level == 1 ? h1 : filter_level == 2 ? h2 : h3);
        shBufPos[c] = (shBufPos[c] + 1) % 300;
        int& p = shBufPos1[c];
        // Two input samples move the read position by three, which raises the pitch. The two cases
        // interpolate between neighbours with weights 1:2 and 2:1, and the reader laps the writer
        // in the 300-sample ring.
        if (cond[c] == 0) {
          out = (shBuf[c][(p + 1) % 300] + 2 * std::int64_t(shBuf[c][(p + 2) % 300])) / 4;
          cond[c] = 2;
          p = (p + 3) % 300;
        } else {
          out = (2 * std::int64_t(shBuf[c][p]) + shBuf[c][(p + 1) % 300]) / 4;
        }
        --cond[c];
      }
      for (int k = 0; k < nch; ++k) {
        const std::int64_t v = prev1[c] + h1;
        if (amplUp[c] < 16 * v)
          amplUp[c] = v;
        else if (amplDown[c] > 16 * v)
          amplDown[c] = v;
        amplUp[c] = amplUp[c] * 1000 / 1024;
        amplDown[c] = amplDown[c] * 1000 / 1024;
      }
      const std::int64_t span = amplUp[c] - amplDown[c];
      auto update = [](TAverager& r, std::int64_t v) {
        // For a steady input this settles near 15/8 of its size: for 800, (1500 + 100) * 120 / 128
        // is 1500 again.
        r.value += std::llabs(v) / 8;
        r.value = r.value * 120 / 128;
      };
      update(bandext_amplitude[c], span);
      update(bandext_energy[c], x - prev0[c]);
      const std::int64_t a = std::clamp<std::int64_t>(bandext_amplitude[c].value, 0, 8192);
      const std::int64_t e = std::clamp<std::int64_t>(bandext_energy[c].value, 0, 8192);
      // The gain grows with sample-to-sample movement and shrinks with the envelope's spread.
      // Adding 300 to a value that is at least 0 rules out division by zero; with both at 0 the
      // gain is 500 * 4096 / 300 = 6826.
      const std::int64_t g = std::clamp<std::int64_t>((e + 500) * 4096 / (a + 300) + e, 0, 16384);
      // The carried value feeds itself back: held to a range where the products stay defined
      // (its sample is clipped to 16 bits anyway).
      out = std::clamp<std::int64_t>(x + g * out / bext_sfactor, -(std::int64_t(1) << 31), std::int64_t(1) << 31);
      // The history takes the unprocessed input and must be written after the differences and
      // averages that read the old values.
      prev0[c] = x;
      prev1[c] = h1;
      prev2[c] = h2;
      sample = limited(out);
    }
  }
}

void TAudioDenoise::flush() {
  for (auto& channel : FChannel)
    for (TBand& b : channel) b = TBand{};
  // With a threshold of 0 no value lies strictly between -t and t, so band 0 has no way to close.
  threshold[0] = 0;
  threshold[1] = ethreshold / 3;
  threshold[2] = ethreshold / 2;
  for (int b = 3; b < 8; ++b) threshold[b] = ethreshold;
}

void TAudioDenoise::process(int nch, std::int16_t* samples, int numsamples, int cfgthreshold) {
  if (!samples || nch <= 0 || numsamples <= 0) return;
  if (cfgthreshold != oldthreshold) {
    oldthreshold = cfgthreshold;
    // The limit of 40 keeps the shift and the later scaling by 256 within 64 bits. Two steps
    // double the threshold and an odd value adds half: 21 gives 1024 * 3 / 2 = 1536.
    const int half = std::clamp(cfgthreshold / 2, 0, 40);
    ethreshold = std::int64_t(1) << half;
    if (cfgthreshold & 1) ethreshold = ethreshold * 3 / 2;
    // Flushing applies the new thresholds but also zeroes the gains, so each change of the setting
    // makes the sound fade in again.
    flush();
  }
  for (int f = 0; f < numsamples; ++f)
    for (int c = 0; c < std::min(nch, kChannels); ++c) {
      std::int16_t& sample = samples[std::ptrdiff_t(f) * nch + c];
      const std::int64_t x = std::int64_t(sample) * 256;
      std::int64_t v[8] = {};
      std::int64_t sum = 0;
      for (int b = 0; b < 8; ++b) {
        TBand& r = FChannel[c][b];
        const std::int64_t t = threshold[b] * 256;
        const int len = filtcount[b];
        if (b < 7) {
          const std::int64_t in = b == 0 ? x : v[b];
          std::int64_t acc = in;
          for (int h = 0; h < len; ++h) acc += r.history[20 - len + h];
          const std::int64_t a = acc / (len + 1);
          v[b] = a;
          // The average and its remainder add up to the input, and the remainder is split again by
          // the next band; with the gains full, the bands sum back to the sample.
          v[b + 1] = in - a;
        }
        const std::int64_t y = v[b];
        if (!r.closed) {
          // Opening is fast and closing slow: 42 up a sample while open, about 1 down while
          // closed, so some 11000 samples to silence.
          if (r.gain < 11000) r.gain += 42;
          if (-t < y && y < t) {
            r.closed = true;
            if (r.gain != 0) --r.gain;
          }
        }
        if (r.closed) {
          if (r.gain != 0) --r.gain;
          if (y > t || y < -t) r.closed = false;
        }
        // The gain acts in 128 steps: at 84 it still rounds down to 0, so the first two samples
        // after a flush are silent.
        sum += (r.gain * 128 / 11000) * y / 128;
        if (b < 7 && len > 0) {
          std::copy(r.history + 21 - len, r.history + 20, r.history + 20 - len);
          r.history[19] = b == 0 ? x : v[b - 1];
        }
      }
      sample = std::int16_t(std::clamp<std::int64_t>(sum / 256, -32768, 32767));
    }
}
