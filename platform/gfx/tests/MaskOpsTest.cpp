#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>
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
  for (double radius : {0.5, 1.0, 1.5, 2.0, 3.2, 6.0, 17.0}) {
    QImage mask(61, 23, QImage::Format_Alpha8);
    mask.fill(0);
    for (int i = 0; i < 40; ++i) mask.scanLine(int(random() % 23))[random() % 61] = std::uint8_t(1 + random() % 255);
    mask.scanLine(0)[0] = 200;
    mask.scanLine(22)[60] = 90;
    for (int x = 20; x < 30; ++x) mask.scanLine(11)[x] = std::uint8_t(x * 7);
    EXPECT_EQ(DilateAlpha8(mask, radius), bruteDilate(mask, radius)) << radius;
  }
}

// Every pixel is mixed by the rounded sum, whatever its place in a run of four; alpha 0 leaves a
// pixel as it was; the fourth byte is cleared or faded by the mode.
TEST(MaskOps, MixingARowIsTheRoundedSumAtEveryPixel) {
  std::mt19937 random(11);
  for (int bytes : {3, 4})
    for (TMixAlpha mode : {TMixAlpha::Clear, TMixAlpha::Fade})
      for (int n : {1, 5, 23, 64}) {
        std::vector<std::uint8_t> alpha(static_cast<std::size_t>(n)), pixels(static_cast<std::size_t>(n * bytes));
        for (auto& a : alpha) a = std::uint8_t(random() % 4 == 0 ? 0 : random() % 4 == 0 ? 255 : random() % 256);
        for (auto& p : pixels) p = std::uint8_t(random());
        std::vector<std::uint8_t> want = pixels;
        const int colour[3] = {int(random() % 256), int(random() % 256), int(random() % 256)};  // blue, green, red
        for (int x = 0; x < n; ++x) {
          const int a = alpha[std::size_t(x)];
          if (a == 0) continue;
          std::uint8_t* p = want.data() + x * bytes;
          for (int c = 0; c < 3; ++c) p[c] = std::uint8_t((p[c] * (255 - a) + colour[c] * a + 127) / 255);
          if (bytes == 4) p[3] = mode == TMixAlpha::Clear ? 0 : std::uint8_t((p[3] * (255 - a) + 127) / 255);
        }
        MixSolidRow(pixels.data(), alpha.data(), n, bytes, colour[2], colour[1], colour[0], mode);
        EXPECT_EQ(pixels, want) << bytes << " bytes, " << n << " pixels, mode " << int(mode);
      }
}

// Every opacity over every coverage pair, with and without a mask, in rows long and short of the
// vector width.
TEST(MaskOps, CoverageToAlphaIsTheTruncatedProductOfEachPart) {
  std::mt19937 random(5);
  for (TCoveragePart part : {TCoveragePart::Whole, TCoveragePart::Body, TCoveragePart::Ring})
    for (int opacity : {0, 1, 127, 200, 254, 255})
      for (int n : {7, 16, 300})
        for (bool masked : {false, true}) {
          const std::size_t size = static_cast<std::size_t>(n);
          std::vector<std::uint8_t> inner(size), outer(size), mask(size), alpha(size), want(size);
          for (int i = 0; i < n; ++i) {
            inner[std::size_t(i)] = std::uint8_t(i % 3 == 0 ? 255 : random());
            outer[std::size_t(i)] = std::uint8_t(i % 5 == 0 ? 255 : random());
            mask[std::size_t(i)] = std::uint8_t(random());
            const int b = inner[std::size_t(i)], e = outer[std::size_t(i)];
            int c = part == TCoveragePart::Whole ? e : part == TCoveragePart::Body ? b : std::max(0, e - b);
            if (masked) c = c * mask[std::size_t(i)] / 255;
            want[std::size_t(i)] = std::uint8_t(c * opacity / 255);
          }
          CoverageToAlpha(inner.data(), outer.data(), masked ? mask.data() : nullptr, n, part, opacity, alpha.data());
          EXPECT_EQ(alpha, want) << int(part) << " at opacity " << opacity << ", " << n << " pixels, mask " << masked;
        }
}

}  // namespace
