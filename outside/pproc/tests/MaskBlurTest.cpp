// The rasterizer's blur, rows of sums four at a time and columns a row at a time, gives the bytes
// of the plain pass (each pixel summed on its own, rows then columns, lround to bytes) for masks
// smaller than the kernel, one pixel thin, of odd sizes, and for the box and Gaussian kernels.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>
#include "outside/pproc/MaskBlur.h"

namespace {

// Every pixel on its own, the edges repeated.
void PlainBlur(QImage& mask, const std::vector<float>& kernel) {
  const int w = mask.width(), h = mask.height(), r = int(kernel.size() / 2);
  const QImage in = mask.copy();
  QImage rows = mask.copy();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float s = 0;
      for (int k = -r; k <= r; ++k) s += kernel[std::size_t(k + r)] * in.constScanLine(y)[std::clamp(x + k, 0, w - 1)];
      rows.scanLine(y)[x] = std::uint8_t(std::clamp(std::lround(s), 0L, 255L));
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float s = 0;
      for (int k = -r; k <= r; ++k) s += kernel[std::size_t(k + r)] * rows.constScanLine(std::clamp(y + k, 0, h - 1))[x];
      mask.scanLine(y)[x] = std::uint8_t(std::clamp(std::lround(s), 0L, 255L));
    }
}

// Letters as the rasterizer covers them: solid runs, soft edges, empty margins.
QImage Mask(int w, int h, unsigned seed) {
  QImage m(w, h, QImage::Format_Alpha8);
  m.fill(0);
  std::mt19937 random(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned v = random() % 4;
      m.scanLine(y)[x] = v == 0 ? 0 : v == 1 ? 255 : std::uint8_t(random());
    }
  return m;
}

}  // namespace

TEST(MaskBlur, GivesThePlainPassesBytes) {
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {3, 2}, {5, 7}, {37, 23}, {64, 16}, {130, 41}};
  const struct {
    const char* name;
    std::vector<float> kernel;
  } kernels[] = {{"box", {1 / 3.f, 1 / 3.f, 1 / 3.f}},
                 {"gaussian 0.5", GaussianKernel(0.5)},
                 {"gaussian 2", GaussianKernel(2)},
                 {"gaussian 7.3, wider than most masks", GaussianKernel(7.3)}};
  unsigned seed = 1;
  for (const auto& s : sizes)
    for (const auto& k : kernels) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << ", " << k.name);
      QImage fast = Mask(s.w, s.h, seed++), plain = fast.copy();
      BlurMask(fast, k.kernel);
      PlainBlur(plain, k.kernel);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) ASSERT_EQ(fast.constScanLine(y)[x], plain.constScanLine(y)[x]) << x << "," << y;
    }
}
