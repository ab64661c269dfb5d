#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include "platform/gfx/MaskOps.h"

namespace {

// The definition: every pixel takes the largest mark within the disc of the radius around it.
QImage bruteDilate(const QImage& mask, double radius) {
  const int r = int(std::ceil(radius));
  QImage out(mask.size(), QImage::Format_Alpha8);
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) {
      std::uint8_t best = 0;
      for (int dy = -r; dy <= r; ++dy) {
        const double span = (radius + 0.5) * (radius + 0.5) - double(dy) * dy;
        if (span < 0 || y + dy < 0 || y + dy >= mask.height()) continue;
        const int k = int(std::floor(std::sqrt(span)));
        for (int dx = -k; dx <= k; ++dx)
          if (x + dx >= 0 && x + dx < mask.width()) best = std::max(best, mask.constScanLine(y + dy)[x + dx]);
      }
      out.scanLine(y)[x] = best;
    }
  return out;
}

// Sparse marks (a caption's glyphs leave most of each row empty), at the edges and in the middle.
TEST(MaskOps, DilationIsTheLargestMarkWithinTheDisc) {
  std::mt19937 random(7);
  for (double radius : {0.5, 1.0, 1.5, 2.0, 3.2, 6.0}) {
    QImage mask(61, 23, QImage::Format_Alpha8);
    mask.fill(0);
    for (int i = 0; i < 40; ++i) mask.scanLine(int(random() % 23))[random() % 61] = std::uint8_t(1 + random() % 255);
    mask.scanLine(0)[0] = 200;
    mask.scanLine(22)[60] = 90;
    for (int x = 20; x < 30; ++x) mask.scanLine(11)[x] = std::uint8_t(x * 7);
    EXPECT_EQ(DilateAlpha8(mask, radius), bruteDilate(mask, radius)) << radius;
  }
}

}  // namespace
