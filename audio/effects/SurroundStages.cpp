/*
 * Converts blocks of interleaved 16-bit PCM between speaker layouts with FIR filters and delay
 * rings that carry the tail of one block into the next. Each process rejects unsuitable arguments,
 * compares its settings with those of the previous call and, on a difference, rebuilds
 * coefficients and rings, so a changed setting also drops the history. flush zeroes the history
 * but keeps the settings; done empties a vector that process tests, which forces a rebuild at the
 * next call. One object serves one stream, whose blocks must arrive in order.
 */
#include "audio/effects/SurroundStages.h"

#include <algorithm>
#include <cmath>
#include "audio/effects/FilterHelpers.h"

namespace {

// The cutoff is given as a fraction of half the sample rate: 125 Hz at 48000 becomes 125 / 24000 =
// 0.0052. With kind 1, a high-pass, an even taps count comes back one longer, so rings must be
// sized from the returned vector.
std::vector<float> lowPass(unsigned taps, double cutoff, int srate, int kind = 0) {
  const float w[1] = {float(cutoff / (srate / 2.0))};
  return design_fir(taps, w, kind, 2, 0.0f);
}

// The 256-entry LFE rings keep every value twice, at pos and pos + 256, so the taps read one
// run: coefficient 0 meets the value just written at pos, coefficient 1 the oldest, and so on.
float lfeTaps(float* ring, int pos, float value, const std::vector<float>& coefs) {
  // pos must stay within 0 to 255. At pos 255 the run covers slots 255 to 510: the new value, then
  // the second copies of slots 0 to 254, so reading needs no wrap.
  ring[pos] = ring[pos + 256] = value;
  return dot_float(ring + pos, coefs.data(), 256);
}
}  // namespace

// ---- passive matrix ----

void TDolbyDecoder::done() {
  Ls_delaybuf.clear();
  Rs_delaybuf.clear();
  filter_coefs_surround.clear();
  filter_coefs_lfe.clear();
  olddelay = 0;
  oldfreq = 0;
}

void TDolbyDecoder::flush() {
  std::fill(Ls_delaybuf.begin(), Ls_delaybuf.end(), std::int16_t(0));
  std::fill(Rs_delaybuf.begin(), Rs_delaybuf.end(), std::int16_t(0));
  std::fill(std::begin(LFE_buf), std::end(LFE_buf), 0.0f);
  delaybuf_pos = lfe_pos = 0;
}

int TDolbyDecoder::process(int srate, int bps, int nch, const std::int16_t* in, std::int16_t* out, int numsamples, int delay) {
  if (nch != 2 || bps != 16 || srate <= 0 || !in || !out) return 1;
  if (delay != olddelay || srate != oldfreq || Ls_delaybuf.empty()) {
    done();
    olddelay = delay;
    oldfreq = srate;
    filter_coefs_surround = lowPass(32, 7000, srate);
    filter_coefs_lfe = lowPass(256, 125, srate);
    // At least the filter's 32 entries, so the window over the oldest ones exists at delay 0.
    delaybuf_len = std::max(32, int(std::int64_t(srate) * std::max(delay, 0) / 1000 + 32 - 1));
    // At 48000 Hz and 20 ms the ring has 960 + 31 = 991 entries. The newest entry in the filter
    // window was then written 960 frames ago, exactly 20 ms, and the oldest 991 frames ago.
    Ls_delaybuf.assign(std::size_t(delaybuf_len), 0);
    Rs_delaybuf.assign(std::size_t(delaybuf_len), 0);
    delaybuf_pos = lfe_pos = 0;
    std::fill(std::begin(LFE_buf), std::end(LFE_buf), 0.0f);
  }
  for (int f = 0; f < numsamples; ++f) {
    const int L = in[2 * f], R = in[2 * f + 1];
    std::int16_t* o = out + 5 * std::ptrdiff_t(f);
    o[0] = clip16(0.707 * L);
    o[1] = clip16(0.707 * R);
    o[2] = clip16(lfeTaps(LFE_buf, lfe_pos, float((L + R) / 2), filter_coefs_lfe));
    lfe_pos = (lfe_pos + 1) & 255;
    // The 32 oldest entries, about to be overwritten: the rears come out `delay` ms late.
    const int window = (delaybuf_pos + 32) % delaybuf_len;
    // Both rears are filtered before this frame is stored, because the slot at delaybuf_pos still
    // holds the oldest entry, which the window includes.
    o[3] = fir_ring_smallint(Ls_delaybuf.data(), window, delaybuf_len, 32, filter_coefs_surround.data());
    o[4] = fir_ring_smallint(Rs_delaybuf.data(), window, delaybuf_len, 32, filter_coefs_surround.data());
    // A signal equal in both channels drops to 0.5878 - 0.3928 = 0.195 of its level, with opposite
    // signs in the two rears; one in opposite phase keeps 0.9806.
    Ls_delaybuf[std::size_t(delaybuf_pos)] = clip16(0.5878 * L - 0.3928 * R);
    Rs_delaybuf[std::size_t(delaybuf_pos)] = clip16(0.3928 * L - 0.5878 * R);
    delaybuf_pos = (delaybuf_pos + 1) % delaybuf_len;
  }
  return 0;
}

// ---- active matrix ----

void TDolbyDecoder2::flush() {
  // The running sums and the rings they subtract from must be cleared together, or the sums would
  // keep an offset for good. Gains of 0 start the decoder almost mute, as P(0) is 1/26.
  l_fwr = r_fwr = lpr_fwr = lmr_fwr = 0;
  adapt_l_gain = adapt_r_gain = adapt_lpr_gain = adapt_lmr_gain = 0;
  std::fill(std::begin(fwr_l), std::end(fwr_l), 0.0f);
  std::fill(std::begin(fwr_r), std::end(fwr_r), 0.0f);
  fwr_pos = 0;
  for (auto* ring : {&lf, &rf, &lr, &rr, &cf}) std::fill(ring->begin(), ring->end(), 0.0f);
  std::fill(std::begin(LFE_buf), std::end(LFE_buf), 0.0f);
  lfe_pos = 0;
}

void TDolbyDecoder2::done() {
  flush();
  filter_coefs_lfe.clear();
}

void TDolbyDecoder2::matrix_decode(float L, float R, int k) {
  // P pulls gains near 1 still closer to 1 and hardly changes distant ones: P(1.1) = 0.1 - 0.1 /
  // 1.25 + 1 = 1.02, while P(3) is 2.98.
  auto P = [](float x) { return (x - 1) - (x - 1) / (1 + (5 * std::abs(x - 1)) * (5 * std::abs(x - 1))) + 1; };
  const int kr = (k + olddelay) % dlbuflen;
  // The louder side is lowered and the quieter raised: sums of 30 and 10 give lg = 40 / 61 = 0.66
  // and rg = 40 / 21 = 1.9. The 1 in the divisor keeps silence from dividing by zero.
  const float lg = (l_fwr + r_fwr) / (1 + 2 * l_fwr), rg = (l_fwr + r_fwr) / (1 + 2 * r_fwr);
  float d = (std::abs(lg - adapt_l_gain) + std::abs(rg - adapt_r_gain)) / 2;
  // The step grows with the distance to the target: d = 0.8 moves the gains about 1 percent of the
  // way, d = 8 moves them half of it.
  float f = 1 - 1 / (1 + (d / 8) * (d / 8));
  adapt_l_gain = (1 - f) * adapt_l_gain + f * lg;
  adapt_r_gain = (1 - f) * adapt_r_gain + f * rg;
  const float lagc = L * P(adapt_l_gain), ragc = R * P(adapt_r_gain);
  cf[std::size_t(k)] = (lagc + ragc) * 0.7071067811865475f;
  const float rear = (lagc - ragc) * 0.7071067811865475f;
  lr[std::size_t(kr)] = rear * 2 * l_fwr / (1 + l_fwr + r_fwr);
  rr[std::size_t(kr)] = rear * 2 * r_fwr / (1 + l_fwr + r_fwr);
  // The floor under the difference level keeps lmrg below 1.3536 / 0.7071 = 1.91, so the small
  // difference in nearly mono input is not raised without limit. unlim omits the floor and only
  // sets how fast both gains adapt.
  const float lim = std::max(lmr_fwr, 0.3535533906f * lpr_fwr);
  const float lprg = (lpr_fwr + lim) / (1 + 2 * lpr_fwr), lmrg = (lpr_fwr + lim) / (1 + 2 * lim);
  const float unlim = (lpr_fwr + lmr_fwr) / (1 + 2 * lmr_fwr);
  d = std::abs(unlim - adapt_lmr_gain);
  f = 1 - 1 / (1 + (d / 8) * (d / 8));
  adapt_lpr_gain = (1 - f) * adapt_lpr_gain + f * lprg;
  adapt_lmr_gain = (1 - f) * adapt_lmr_gain + f * lmrg;
  const float lpr = (L + R) * 0.7071067811865475f * P(adapt_lpr_gain);
  const float lmr = (L - R) * 0.7071067811865475f * P(adapt_lmr_gain);
  lf[std::size_t(k)] = (lpr + lmr) * 0.7071067811865475f;
  rf[std::size_t(k)] = (lpr - lmr) * 0.7071067811865475f;
  // For loud mono input lprg approaches (1 + 0.35355) / 2 = 0.67677, where c has its full 0.37 and
  // the most moves from the fronts to the centre. With equal sum and difference levels the gain
  // nears 1 and c falls to 0.37 / 7.69 = 0.048.
  float c = std::max(8 * (adapt_lpr_gain - 0.67677f), 0.0f);
  c = 0.37f / (1 + c * c);
  const float e = c * cf[std::size_t(k)];
  lf[std::size_t(k)] -= e;
  rf[std::size_t(k)] -= e;
  cf[std::size_t(k)] += 2 * e;
}

int TDolbyDecoder2::process(int srate, int nch, const std::int16_t* in, std::int16_t* out, int numsamples, int delay) {
  if (nch != 2 || srate <= 0 || !in || !out) return 1;
  if (delay != olddelay || srate != oldfreq || nch != oldch || filter_coefs_lfe.empty()) {
    olddelay = delay;
    oldfreq = srate;
    oldch = nch;
    // At least one frame of ring, whatever rate and delay say.
    dlbuflen = std::max(1, int(std::int64_t(srate) * std::max(delay, 0) / 1000));
    cyc_pos = dlbuflen - 1;
    for (auto* ring : {&lf, &rf, &lr, &rr, &cf}) ring->assign(std::size_t(dlbuflen), 0.0f);
    filter_coefs_lfe = lowPass(256, 125, srate);
    for (float& v : filter_coefs_lfe) v *= 0.7071067812f;
    flush();
  }
  for (int f = 0; f < numsamples; ++f) {
    const float L = in[2 * f] / 32767.0f, R = in[2 * f + 1] / 32767.0f;
    const int k = cyc_pos;
    // Each sum spans the latest 241 frames: the new magnitude goes in and the one from 241 frames
    // ago goes out, so the old pair must be read before its slot is overwritten.
    const float oldL = fwr_l[fwr_pos], oldR = fwr_r[fwr_pos];
    l_fwr += std::abs(L) - std::abs(oldL);
    r_fwr += std::abs(R) - std::abs(oldR);
    lpr_fwr += std::abs(L + R) - std::abs(oldL + oldR);
    lmr_fwr += std::abs(L - R) - std::abs(oldL - oldR);
    fwr_l[fwr_pos] = L;
    fwr_r[fwr_pos] = R;
    fwr_pos = (fwr_pos + 1) % 241;
    matrix_decode(L, R, k);
    const float lfe = lfeTaps(LFE_buf, lfe_pos, (lf[std::size_t(k)] + rf[std::size_t(k)]) / 2, filter_coefs_lfe);
    lfe_pos = (lfe_pos + 1) & 255;
    std::int16_t* o = out + 6 * std::ptrdiff_t(f);
    const float values[6] = {lf[std::size_t(k)], rf[std::size_t(k)], cf[std::size_t(k)], lfe, lr[std::size_t(k)], rr[std::size_t(k)]};
    for (int c = 0; c < 6; ++c) o[c] = clip16(values[c] * 32767.0);
    cyc_pos = cyc_pos == 0 ? dlbuflen - 1 : cyc_pos - 1;
  }
  return 0;
}

// ---- delay-and-level headphones ----

void TAudioHeadPhone::flush() { std::fill(overflow.begin(), overflow.end(), 0.0f); }

void TAudioHeadPhone::done() {
  ops.clear();
  overflow.clear();
  olddim = 0;
}

int TAudioHeadPhone::process(int srate, int nch, const std::int16_t* in, std::int16_t* outsamples, int numsamples,
                             int headphone_dim, const std::vector<int>& speakers) {
  if (srate <= 0 || nch <= 0 || !in || !outsamples) return 1;
  if (ops.empty() || headphone_dim != olddim || nch != oldnch || srate != oldsrate) {
    done();
    olddim = headphone_dim;
    oldnch = nch;
    oldsrate = srate;
    const double d = headphone_dim, n = nch;
    struct TSpeaker {
      int bit;
      double x, z, factor;
    };
    const TSpeaker table[] = {{1, -d, d, 2 / n},          {2, d, d, 2 / n},          {4, 0, d, 1.5 / n},
                              {8, 0, -d / 3, 5 / n},      {16, -d, -d / 3, 1.5 / n}, {32, d, -d / 3, 1.5 / n},
                              {256, 0, -d, 1.5 / n},      {512, -d, 0, 1.5 / n},     {1024, d, 0, 1.5 / n}};
    int longest = 0;
    for (int c = 0; c < nch && c < int(speakers.size()); ++c)
      for (const TSpeaker& s : table) {
        if (s.bit != speakers[std::size_t(c)]) continue;
        for (int ear = 0; ear < 2; ++ear) {
          const double earX = ear ? 0.1 : -0.1;
          // The path length at 340 m/s, in frames. For bit 1 at d = 3 and 48000 Hz the left ear is
          // 4.17 m away, 589 frames, and the right ear 4.31 m, 609 frames.
          const int delay = int(std::nearbyint(std::sqrt((earX - s.x) * (earX - s.x) + s.z * s.z) / 340 * srate));
          const bool near = ear ? s.x > 0 : s.x < 0, far = ear ? s.x < 0 : s.x > 0;
          const double amp = s.factor * (near ? 1.1 : far ? 0.9 : 1.0) / 2;
          ops.push_back({c, ear, delay, amp});
          longest = std::max(longest, delay);
        }
      }
    // Two ears of the longest delay, whatever the channel count.
    overflow.assign(std::size_t(2) * std::size_t(longest) + 2, 0.0f);
  }
  const std::size_t outLen = std::size_t(2) * std::size_t(numsamples);
  out.assign(outLen, 0.0f);
  // Slot 0 of overflow belongs to the first frame of this block, so it is emptied and shifted
  // before the operations add to it. With a longest delay of 609 it holds 1220 samples: a block of
  // 500 frames takes 1000, moves the last 220 to the front and zeroes the rest.
  const std::size_t carried = std::min(outLen, overflow.size());
  std::copy_n(overflow.begin(), carried, out.begin());
  std::copy(overflow.begin() + std::ptrdiff_t(carried), overflow.end(), overflow.begin());
  std::fill(overflow.end() - std::ptrdiff_t(carried), overflow.end(), 0.0f);
  auto input = [&](int frame, int channel) { return in[std::ptrdiff_t(frame) * nch + channel] / 32767.0f; };
  for (const TOperation& op : ops) {
    const float a = float(op.amplitude);
    if (op.delay < numsamples) {
      // With a delay of 589 and 1000 frames, inputs 0 to 410 land on frames 589 to 999 of this
      // block, and inputs 411 to 999 on frames 0 to 588 of overflow.
      for (int k = 0; k < numsamples - op.delay; ++k) out[std::size_t(2 * (op.delay + k) + op.ear)] += a * input(k, op.source);
      for (int k = 0; k < op.delay; ++k) overflow[std::size_t(2 * k + op.ear)] += a * input(numsamples - op.delay + k, op.source);
    } else {
      for (int k = 0; k < numsamples; ++k) {
        const std::size_t at = std::size_t(2 * (k + op.delay - numsamples) + op.ear);
        if (at < overflow.size()) overflow[at] += a * input(k, op.source);
      }
    }
  }
  for (std::size_t i = 0; i < outLen; ++i) outsamples[i] = clip16(out[i] * 32767.0);
  return 0;
}

// ---- LFE crossover ----

void TAudioLFEcrossover::flush() {
  std::fill(std::begin(LFE_buf), std::end(LFE_buf), 0.0f);
  std::fill(LFE_bufL.begin(), LFE_bufL.end(), 0.0f);
  std::fill(LFE_bufR.begin(), LFE_bufR.end(), 0.0f);
  lfe_pos = lfe_posL = lfe_posR = 0;
}

void TAudioLFEcrossover::done() {
  filter_coefs_lfe.clear();
  filter_coefs_lfeLR.clear();
  oldfreq = 0;
}

int TAudioLFEcrossover::process(int srate, int nch, std::int16_t* samples, int numsamples, int cutfreq, int cfggain, int cutlr,
                                const std::vector<int>& speakers) {
  if (srate <= 0 || nch <= 0 || !samples) return 1;
  if (srate != oldfreq || cutfreq != oldcutfreq || cfggain != oldcfggain || cutlr != oldcutlr || nch != oldch ||
      filter_coefs_lfe.empty()) {
    done();
    oldfreq = srate, oldcutfreq = cutfreq, oldcfggain = cfggain, oldcutlr = cutlr, oldch = nch;
    li = ri = lfei = -1;
    for (int c = 0; c < nch && c < int(speakers.size()); ++c) {
      const int bit = speakers[std::size_t(c)];
      if (bit == 1) li = c;
      if (bit == 2) ri = c;
      if (bit == 8) lfei = c;
    }
    for (int c = 0; c < nch && c < int(speakers.size()); ++c)
      if (speakers[std::size_t(c)] == 4) {
        // The centre stands in for a missing front. With neither front present li and ri are the
        // same channel, which the high-pass below must filter only once.
        if (li < 0) li = c;
        if (ri < 0) ri = c;
      }
    filter_coefs_lfe = lowPass(256, cutfreq, srate);
    filter_coefs_lfeLR = lowPass(256, cutfreq, srate, 1);
    LFE_bufL.assign(filter_coefs_lfeLR.size(), 0.0f);
    LFE_bufR.assign(filter_coefs_lfeLR.size(), 0.0f);
    flush();
  }
  // Without an LFE channel, or without a front or centre to feed it: nothing to do.
  if (lfei < 0 || li < 0 || ri < 0 || filter_coefs_lfe.empty()) return 1;
  const float gain = float(std::pow(10.0, cfggain / 100.0 / 20.0));
  const int lrLen = int(filter_coefs_lfeLR.size());
  for (int f = 0; f < numsamples; ++f) {
    std::int16_t* frame = samples + std::ptrdiff_t(f) * nch;
    const float l = frame[li] / 32767.0f, r = frame[ri] / 32767.0f;
    frame[lfei] = clip16(lfeTaps(LFE_buf, lfe_pos, (l + r) / 2, filter_coefs_lfe) * gain * 32767.0);
    lfe_pos = (lfe_pos + 1) & 255;
    if (cutlr) {
      LFE_bufL[std::size_t(lfe_posL)] = l;
      // The position advances before filtering because fir_ring_float reads the entries before it;
      // this way the sample just stored is the last one in the window.
      lfe_posL = (lfe_posL + 1) % lrLen;
      frame[li] = clip16(fir_ring_float(LFE_bufL.data(), lfe_posL, lrLen, lrLen, filter_coefs_lfeLR.data()) * 32767.0);
      if (ri != li) {
        LFE_bufR[std::size_t(lfe_posR)] = r;
        lfe_posR = (lfe_posR + 1) % lrLen;
        frame[ri] = clip16(fir_ring_float(LFE_bufR.data(), lfe_posR, lrLen, lrLen, filter_coefs_lfeLR.data()) * 32767.0);
      }
    }
  }
  return 0;
}
