/*
 * Levels 16-bit PCM in place, block by block. Process sends a block either to a peak-driven gain,
 * in fixed point or in floating point, or to an RMS follower with its own factor. The peak paths
 * lower the gain until the block fits under a ceiling, scale it, and leave a verdict that moves
 * the gain for the next block. Gain and history carry over between calls, so one object should
 * serve one stream. _vol means nothing without _stepping: the gain is _vol / 2^_stepping.
 */
#include "audio/effects/AutoGainControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Kept below 32767, so samples scaled by method 0 narrow to 16 bits without a clamp.
constexpr int kLimit = 30000;
constexpr int kAttempts = 1024;
}  // namespace

TAutoGainControl::TAutoGainControl() {
  Init(false, false);
  _UseHQ = true;
  _fmul = 1.0;
  _fmethod = 0;
}

// A _vol of 256 at stepping 8 is unity. The counters start at 7, the middle of 0..15, where the
// first verdict of either kind acts at once. The followers' factor and window are not reset here.
void TAutoGainControl::Init(bool, bool) {
  _drangehead = _vol_head = 0;
  _predictor = _pred_good = _pred_bad = 0;
  std::fill(std::begin(_vol_level), std::end(_vol_level), 0);
  std::fill(std::begin(_drange), std::end(_drange), 0.0f);
  std::fill(std::begin(_prediction), std::end(_prediction), std::uint8_t(7));
  _level = 75;
  _stepping = 8;
  _boost = true;
  _vol = 256;
  _mid_s16 = 8191.75f;
}

void TAutoGainControl::SetStepping(int stepping) {
  stepping = std::clamp(stepping, 0, 30);
  if (stepping == _stepping) return;
  // Unity stays unity: 256 at stepping 8 becomes (256 << 10) >> 8 = 1024 at stepping 10. Shifting
  // up first keeps the low bits.
  _vol = (_vol << stepping) >> _stepping;  // the gain keeps its meaning
  _stepping = stepping;
}

int TAutoGainControl::GetVolumeLevel() const {
  if (_fmethod == 1 || _fmethod == 2) return int(std::nearbyint(_flastavg * 100));
  return int(_vol * 100 / (std::int64_t(1) << _stepping));
}

// The last twelve verdicts, a 1 for quiet entering at bit 11, pick one of 4096 counters. The gain
// moves only if that counter agrees: one at 15 must take eight loud verdicts before it lets the
// gain fall.
void TAutoGainControl::decide(bool loud) {
  std::uint8_t& counter = _prediction[_predictor & 4095];
  if (loud) {
    if (counter > 0) --counter;
    _predictor >>= 1;
    _rising = 0;
    if (counter <= 7 && _vol >= 2) {
      --_vol;
      ++_pred_good;
    } else {
      ++_pred_bad;
    }
  } else {
    if (counter < 15) ++counter;
    _predictor = (_predictor >> 1) | 2048;
    if (counter >= 8) {
      ++_rising;
      // After more than 127 raises with no loud block between them, the step grows from 1 to the
      // stepping.
      _vol += _rising > 127 ? _stepping : 1;
      ++_pred_good;
    } else {
      ++_pred_bad;
    }
  }
}

void TAutoGainControl::accept(int percent, std::int32_t maxSample, std::int32_t minSample) {
  _drange[_drangehead] = float(double(maxSample - minSample) / 65536.0);
  _drangehead = (_drangehead + 1) % 64;
  _vol_level[_vol_head] = percent;
  _vol_head = (_vol_head + 1) % 64;
}

// The gain drops by the stepping, pass after pass (up to 1024), until the peak fits; a pass's
// peak is that of the largest and the smallest sample, so the gain is found from those two in
// one pass over the buffer.
void TAutoGainControl::method0Integer(std::int16_t* s, int count) {
  // Lowering the stepping can shift _vol to 0. The peak would then be 0, decide would not run, and
  // the output would stay silent.
  if (_vol < 1) _vol = 1;
  const std::int64_t u = std::int64_t(1) << _stepping;
  std::int32_t maxSample = -32768, minSample = 32767;
  for (int k = 0; k < count; ++k) maxSample = std::max<std::int32_t>(maxSample, s[k]), minSample = std::min<std::int32_t>(minSample, s[k]);
  // Rounded to the nearest: adding a whole unity before dividing (as once written) lifted every
  // sample, silence too, by one.
  auto scaled = [&](std::int64_t x, std::int64_t vol) {
    const std::int64_t v = x * vol + u / 2;
    // Division that rounds down for negatives too. With u 256 at unity, -3 gives v = -640 and
    // comes back as -3; plain truncation would give -2.
    return v >= 0 ? v / u : -((-v + u - 1) / u);
  };
  auto peakAt = [&](std::int64_t vol) { return std::max(std::llabs(scaled(maxSample, vol)), std::llabs(scaled(minSample, vol))); };
  std::int64_t peak = 0;
  int attempt = 0;
  for (; attempt < kAttempts; ++attempt) {
    peak = peakAt(_vol);
    if (peak <= kLimit) break;
    _vol = _stepping < _vol ? _vol - _stepping : 1;
  }
  // The block passes unscaled, but _vol keeps the value the passes reached, so the next block goes
  // on from there.
  if (attempt == kAttempts) return;
  // Taken before decide moves _vol: this block must use the gain its peak was checked with.
  const std::int64_t vol = _vol;
  const int percent = int(peak * 100 / 32767);
  accept(percent, maxSample, minSample);
  // At level 75 the target is 24576. Peaks of 10 or less give no verdict, so near silence does not
  // drive the gain up.
  if (peak > 10) decide(std::int64_t(_level) * 32768 / 100 < peak);
  for (int k = 0; k < count; ++k) s[k] = std::int16_t(scaled(s[k], vol));
  if (!_boost) _vol = std::min(_vol, u);
}

void TAutoGainControl::method0Float(std::int16_t* s, int count) {
  if (_vol < 1) _vol = 1;
  const std::int64_t u = std::int64_t(1) << _stepping;
  std::int32_t maxSample = -32768, minSample = 32767, largest = 0;
  for (int k = 0; k < count; ++k) {
    maxSample = std::max<std::int32_t>(maxSample, s[k]);
    minSample = std::min<std::int32_t>(minSample, s[k]);
    largest = std::max<std::int32_t>(largest, std::abs(int(s[k])));
  }
  // One sample beyond any gain's reach: left alone.
  if (double(largest) / double(u) > kLimit) return;
  while (float(float(_vol) / float(u)) * float(largest) > kLimit && _vol > 1) _vol = _stepping < _vol ? _vol - _stepping : 1;
  const float g = float(_vol) / float(u);
  if (g * float(largest) > kLimit) return;
  float peak = 0;
  for (int k = 0; k < count; ++k) peak = std::max(peak, std::abs(g * float(s[k])));
  accept(int(std::nearbyint(double(peak) * 100 / 32767)), maxSample, minSample);
  if (peak > 10) decide(peak > float(_level) * 32768.0f / 100.0f);
  for (int k = 0; k < count; ++k) s[k] = std::int16_t(std::floor(g * float(s[k]) + 0.5f));
  if (!_boost) _vol = std::min(_vol, u);
}

void TAutoGainControl::follow(std::int16_t* s, int count, bool windowed) {
  double sum = 0;
  for (int k = 0; k < count; ++k) sum += double(s[k]) * s[k];
  const double r = count > 0 ? std::sqrt(sum / count) : 0;
  if (!windowed) {
    if (r > 327.67) _fmul = std::clamp(0.94 * _fmul + 0.06 * (_mid_s16 / (r * _fmul)), 0.1, 5.0);
  } else {
    double t = 0, n = 0;
    // Blocks weigh by their sample count, and the factor stays put until the window holds more
    // than 32000 samples.
    for (int i = 0; i < 128; ++i) t += _favg[i] * _flen[i], n += _flen[i];
    if (n > 32000 && t / n >= 327.67) _fmul = std::clamp(_mid_s16 / (t / n), 0.1, 5.0);
  }
  // An RMS target does not bound the peaks, so the clamp is needed: 20000 at a factor of 5 would
  // be 100000.
  for (int k = 0; k < count; ++k) s[k] = std::int16_t(std::clamp(std::nearbyint(s[k] * _fmul), -32768.0, 32767.0));
  if (windowed) {
    _flen[_fidx] = count;
    _favg[_fidx] = _fmul * r;
    _fidx = (_fidx + 1) % 128;
  }
  _flastavg = 0.94 * _flastavg + 0.06 * (r * _fmul);
}

int TAutoGainControl::Process(std::int16_t* samples, int numsamples, int bps, int nch) {
  if (!samples || bps != 16 || nch <= 0 || numsamples <= 0) return numsamples;
  // Channels share one gain, which keeps the balance between them.
  const int count = numsamples * nch;
  if (_fmethod == 1 || _fmethod == 2)
    follow(samples, count, _fmethod == 2);
  else if (_UseHQ)
    method0Float(samples, count);
  else
    method0Integer(samples, count);
  return numsamples;
}
