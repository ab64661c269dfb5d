#include "outside/pproc/MaskBlur.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// out[x] = sum of kernel[k] * in[x + k] for k in order, over n outputs: four at a time where the
// processor has them, with the same products added in the same order, so every path gives the
// same floats.
void weighRow(const float* in, int n, const std::vector<float>& kernel, float* out) {
  const int taps = int(kernel.size());
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= n; x += 4) {
    __m128 s = _mm_setzero_ps();
    for (int k = 0; k < taps; ++k) s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(kernel[std::size_t(k)]), _mm_loadu_ps(in + x + k)));
    _mm_storeu_ps(out + x, s);
  }
#endif
  for (; x < n; ++x) {
    float s = 0;
    for (int k = 0; k < taps; ++k) s += kernel[std::size_t(k)] * in[x + k];
    out[x] = s;
  }
}

// A non-negative sum as the nearest byte, halves up (lround's answer; exact in double).
inline float roundedByte(float s) { return float(std::min(255, int(double(s) + 0.5))); }

}  // namespace

void BlurMask(QImage& mask, const std::vector<float>& kernel) {
  const int w = mask.width(), h = mask.height(), r = int(kernel.size() / 2);
  if (w <= 0 || h <= 0 || kernel.empty()) return;
  // Along the rows: each row with r repeated pixels on either side, as floats.
  std::vector<float> padded(std::size_t(w + 2 * r)), rows(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = mask.constScanLine(y);
    for (int i = 0; i < w + 2 * r; ++i) padded[std::size_t(i)] = row[std::clamp(i - r, 0, w - 1)];
    float* out = &rows[std::size_t(y) * std::size_t(w)];
    weighRow(padded.data(), w, kernel, out);
    for (int x = 0; x < w; ++x) out[x] = roundedByte(out[x]);
  }
  // Down the columns, a whole row of sums at a time: the rows above and below taken in the
  // kernel's order, the edge rows repeated.
  std::vector<float> sum(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (int k = -r; k <= r; ++k) {
      const float weight = kernel[std::size_t(k + r)];
      const float* in = &rows[std::size_t(std::clamp(y + k, 0, h - 1)) * std::size_t(w)];
      int x = 0;
#if defined(__SSE2__)
      const __m128 wk = _mm_set1_ps(weight);
      for (; x + 4 <= w; x += 4)
        _mm_storeu_ps(&sum[std::size_t(x)], _mm_add_ps(_mm_loadu_ps(&sum[std::size_t(x)]), _mm_mul_ps(wk, _mm_loadu_ps(in + x))));
#endif
      for (; x < w; ++x) sum[std::size_t(x)] += weight * in[x];
    }
    std::uint8_t* row = mask.scanLine(y);
    for (int x = 0; x < w; ++x) row[x] = std::uint8_t(roundedByte(sum[std::size_t(x)]));
  }
}

std::vector<float> GaussianKernel(double sigma) {
  const int r = std::max(1, int(std::ceil(sigma * 3)));
  std::vector<float> k(size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[size_t(i + r)] = float(std::exp(-i * i / (2 * sigma * sigma)));
  for (float& v : k) v = float(v / sum);
  return k;
}
