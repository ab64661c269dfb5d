#pragma once
// Comparisons of decoded output with a reference decode: the PSNR of two byte images and the RMS
// level of 16-bit sound.
#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstdint>

// Over the first count bytes of both (all they share when count is negative); 99 when equal.
inline double BytePsnr(const QByteArray& a, const QByteArray& b, qsizetype count = -1) {
  const qsizetype n = count < 0 ? std::min(a.size(), b.size()) : std::min({count, a.size(), b.size()});
  double sum = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const double d = double(std::uint8_t(a[i])) - std::uint8_t(b[i]);
    sum += d * d;
  }
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(n) / sum);
}

inline double S16Rms(const QByteArray& s16) {
  const auto* s = reinterpret_cast<const std::int16_t*>(s16.constData());
  const qsizetype n = s16.size() / 2;
  double sum = 0;
  for (qsizetype i = 0; i < n; ++i) sum += double(s[i]) * s[i];
  return n ? std::sqrt(sum / double(n)) : 0;
}
