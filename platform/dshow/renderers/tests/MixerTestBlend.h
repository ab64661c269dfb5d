#pragma once
// The blend a mixing renderer applies to its picture, written out for tests, and a whole-frame
// pixel check.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <functional>

namespace rtest {

// Picture pixel s (its alpha a, 0..255, given apart) over frame pixel d at the record's alpha:
// w = int(a * alpha + 0.5), then per channel (s * w + d * (255 - w) + 127) / 255.
inline QRgb BlendOver(std::uint32_t s, QRgb d, int a, float alpha) {
  const int w = int(float(a) * alpha + 0.5f);
  auto ch = [w](int sc, int dc) { return (sc * w + dc * (255 - w) + 127) / 255; };
  return qRgb(ch(qRed(s), qRed(d)), ch(qGreen(s), qGreen(d)), ch(qBlue(s), qBlue(d)));
}

// Every pixel's colour against want(x, y).
inline void ExpectPixels(const QImage& got, QSize size, const std::function<QRgb(int, int)>& want, const char* what) {
  ASSERT_EQ(got.size(), size) << what;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      ASSERT_EQ(got.pixel(x, y) & 0xFFFFFF, want(x, y) & 0xFFFFFF) << what << " at " << x << "," << y;
}

}  // namespace rtest
