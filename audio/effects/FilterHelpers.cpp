/*
 * Designs digital filters and runs them over samples. A biquad carries its own history, so each
 * channel needs one of its own, fed sample by sample in order. The FIR side keeps no state:
 * design_fir writes a window, multiplies the sinc into it in place and normalises the sum, and the
 * caller then applies the coefficients with the dot products. The ring forms split that product in
 * two where the history wraps.
 */
#include "audio/effects/FilterHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// freq has to lie strictly between 0 and half of srate: at the ends sn is zero or nearly so, and
// alpha divides by it.
std::unique_ptr<TBiquad> BiquadCreate(int kind, float dbGain, float freq, float srate, float bandwidth) {
  // The square root of the linear gain: 12 dB gives about 1.995, and a peak of A * A, about 3.98.
  // Only kinds 4 to 6 depend on it.
  const double A = std::pow(10.0, dbGain / 40.0);
  const double w0 = 2 * std::numbers::pi * freq / srate;
  const double sn = std::sin(w0), cs = std::cos(w0);
  const double alpha = sn * std::sinh(std::numbers::ln2 / 2 * bandwidth * w0 / sn);
  // The shelves use beta in place of alpha, so bandwidth has no effect on them.
  const double beta = std::sqrt(2 * A) * sn;
  double b0, b1, b2, a0, a1, a2;
  switch (kind) {
    case 0: b0 = (1 - cs) / 2, b1 = 1 - cs, b2 = (1 - cs) / 2, a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha; break;
    case 1: b0 = (1 + cs) / 2, b1 = -(1 + cs), b2 = (1 + cs) / 2, a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha; break;
    case 2: b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha; break;
    case 3: b0 = 1, b1 = -2 * cs, b2 = 1, a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha; break;
    case 4:
      b0 = 1 + alpha * A, b1 = -2 * cs, b2 = 1 - alpha * A, a0 = 1 + alpha / A, a1 = -2 * cs, a2 = 1 - alpha / A;
      break;
    case 5:
      b0 = A * ((A + 1) - (A - 1) * cs + beta), b1 = 2 * A * ((A - 1) - (A + 1) * cs);
      b2 = A * ((A + 1) - (A - 1) * cs - beta), a0 = (A + 1) + (A - 1) * cs + beta;
      a1 = -2 * ((A - 1) + (A + 1) * cs), a2 = (A + 1) + (A - 1) * cs - beta;
      break;
    case 6:
      b0 = A * ((A + 1) + (A - 1) * cs + beta), b1 = -2 * A * ((A - 1) + (A + 1) * cs);
      b2 = A * ((A + 1) + (A - 1) * cs - beta), a0 = (A + 1) - (A - 1) * cs + beta;
      a1 = 2 * ((A - 1) - (A + 1) * cs), a2 = (A + 1) - (A - 1) * cs - beta;
      break;
    default: return nullptr;
  }
  // Dividing by a0 here spares BiquadProcess a division per sample; the history starts silent.
  auto f = std::make_unique<TBiquad>();
  *f = TBiquad{{b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0}, 0, 0, 0, 0};
  return f;
}

float BiquadProcess(TBiquad& f, float x) {
  const double y = f.c[0] * x + f.c[1] * f.x1 + f.c[2] * f.x2 - f.c[3] * f.y1 - f.c[4] * f.y2;
  // The older slots must be filled first. The history keeps y in double, so the narrowing of the
  // result does not feed back into the recursion.
  f.x2 = f.x1, f.x1 = x, f.y2 = f.y1, f.y1 = y;
  return float(y);
}

void window_boxcar(int n, float* w) { std::fill(w, w + n, 1.0f); }

// Fills from both ends inwards and never reaches zero: 4 points give 0.25, 0.75, 0.75, 0.25, and 5
// give 1/3, 2/3, 1, 2/3, 1/3.
void window_triang(int n, float* w) {
  const int k = n % 2, half = (n + 1) / 2;
  for (int i = 0; i < half; ++i) {
    const float v = float(2 * (i + 1) - (1 - k)) / float(n + k);
    w[i] = v;
    w[n - 1 - i] = v;
  }
}

void window_hamming(int n, float* w) {
  for (int i = 0; i < n; ++i) w[i] = float(0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (n > 1 ? n - 1 : 1)));
}

// Counting from i + 1 over n + 1 leaves out the zero end points: 3 points give 0.5, 1, 0.5.
void window_hanning(int n, float* w) {
  for (int i = 0; i < n; ++i) w[i] = float(0.5 * (1 - std::cos(2 * std::numbers::pi * (i + 1) / (n + 1))));
}

void window_blackman(int n, float* w) {
  const double c = 2 * std::numbers::pi / (n > 1 ? n - 1 : 1);
  for (int i = 0; i < n; ++i) w[i] = float(0.42 - 0.5 * std::cos(c * i) + 0.08 * std::cos(2 * c * i));
}

void window_flattop(int n, float* w) {
  const double c = 2 * std::numbers::pi / (n > 1 ? n - 1 : 1);
  for (int i = 0; i < n; ++i)
    w[i] = float(0.2810638602 - 0.5208971735 * std::cos(c * i) + 0.1980389663 * std::cos(2 * c * i));
}

// Power series: term is (x/2)^i / i!, and its square is added until it no longer matters to the
// sum.
double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int i = 1; i < 500; ++i) {
    term *= (x / 2) / i;
    const double t2 = term * term;
    sum += t2;
    if (t2 < 1e-21 * sum) break;
  }
  return sum;
}

// Works from the middle outwards, x going from the centre to 1 at the edges. For an odd n the
// first pass writes the centre twice.
void window_kaiser(int n, float* w, float beta) {
  const int k = n % 2, h = (n + 1) / 2;
  const double denom = bessel_i0(beta);
  for (int i = 0; i < h; ++i) {
    const double x = n > 1 ? double(2 * i + 1 - k) / (n - 1) : 0.0;
    const float v = float(bessel_i0(beta * std::sqrt(std::max(0.0, 1 - x * x))) / denom);
    if (h - k + i < n) w[h - k + i] = v;
    w[h - 1 - i] = v;
  }
}

std::vector<float> design_fir(unsigned& n, const float* w, int kind, int window, float opt) {
  if (n == 0 || window < 0 || window > 6) return {};
  const bool high = kind == 1 || kind == 3;
  // A symmetric filter of even length has a zero at half the sample rate, just where a high-pass
  // must pass. The caller sees the new length through n.
  if (high && n % 2 == 0) ++n;
  std::vector<float> c(n);
  const int len = int(n);
  switch (window) {
    case 0: window_boxcar(len, c.data()); break;
    case 1: window_triang(len, c.data()); break;
    case 2: window_hamming(len, c.data()); break;
    case 3: window_hanning(len, c.data()); break;
    case 4: window_blackman(len, c.data()); break;
    case 5: window_flattop(len, c.data()); break;
    default: window_kaiser(len, c.data(), opt); break;
  }
  const float w0 = std::clamp(w[0], 0.001f, 1.0f);
  const double fc = (w0 > 0 && w0 <= 1) ? w0 / 2.0 : 0.25;
  const double omega = 2 * std::numbers::pi * fc;
  const bool odd = len % 2 == 1;
  const int h = (len + 1) / 2 - (odd ? 1 : 0);
  // An even length has no centre tap: its taps sit at 0.5, 1.5 and so on either side of the
  // middle, an odd one's at 1, 2 and so on.
  const double offset = odd ? 0.0 : 0.5;
  // The high-pass is a unit pulse minus the low-pass, hence the 1 here and the negated side taps
  // below.
  if (odd) c[size_t(h)] = float(high ? 1 - 2 * fc * c[size_t(h)] : 2 * fc * c[size_t(h)]);
  for (int i = 0; i < len / 2; ++i) {
    const double t = i + 1 - offset;
    const double v = std::sin(omega * t) / (std::numbers::pi * t);
    const int right = odd ? h + 1 + i : h + i, left = odd ? h - 1 - i : h - 1 - i;
    c[size_t(right)] = float((high ? -v : v) * c[size_t(right)]);
    c[size_t(left)] = float((high ? -v : v) * c[size_t(left)]);
  }
  // Unity gain at 0 Hz (low-pass) or at half the sample rate (high-pass).
  double g = 0;
  for (int i = 0; i < len; ++i) g += high ? ((i % 2) ? -c[size_t(i)] : c[size_t(i)]) : c[size_t(i)];
  // The alternating sum starts with plus at tap 0, so an odd centre index (length 7, centre 3)
  // turns its sign. Without this the division would invert the signal.
  if (high && (len - 1) / 2 % 2) g = -g;
  if (g != 0)
    for (float& v : c) v = float(v / g);
  return c;
}

float dot_float(const float* a, const float* b, int n) {
  float s[4] = {0, 0, 0, 0};
  int i = 0;
  for (; i + 4 <= n; i += 4)
    for (int k = 0; k < 4; ++k) s[k] += a[i + k] * b[i + k];
  for (; i < n; ++i) s[0] += a[i] * b[i];
  // Regrouping these sums would change the rounding of the result.
  return (s[0] + s[1]) + (s[2] + s[3]);
}

float dot_smallint(const std::int16_t* a, const float* b, int n) {
  float s[4] = {0, 0, 0, 0};
  int i = 0;
  for (; i + 4 <= n; i += 4)
    for (int k = 0; k < 4; ++k) s[k] += float(a[i + k]) * b[i + k];
  for (; i < n; ++i) s[0] += float(a[i]) * b[i];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// pos is one past the newest entry, and n must not exceed buflen. With buflen 8, n 4 and pos 1,
// entries 5 to 7 meet coefficients 0 to 2 and entry 0 meets coefficient 3.
float fir_ring_float(const float* buf, int pos, int buflen, int n, const float* coefs) {
  if (pos >= n) return dot_float(buf + pos - n, coefs, n);
  const int tail = n - pos;
  return dot_float(buf + buflen - tail, coefs, tail) + dot_float(buf, coefs + tail, pos);
}

// The sum is rounded and clipped in float before it narrows.
std::int16_t fir_ring_smallint(const std::int16_t* buf, int pos, int buflen, int n, const float* coefs) {
  float v;
  if (pos >= n) {
    v = dot_smallint(buf + pos - n, coefs, n);
  } else {
    const int tail = n - pos;
    v = dot_smallint(buf + buflen - tail, coefs, tail) + dot_smallint(buf, coefs + tail, pos);
  }
  // A NaN fails v == v and becomes 0; clamp would let it through to lrint.
  v = std::clamp(v == v ? v : 0.0f, -32768.0f, 32767.0f);
  return std::int16_t(std::lrint(v));
}
