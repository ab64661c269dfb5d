#include "platform/gfx/MaskOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// out[x] = the largest of in[x - k .. x + k] (zero outside the row) for x in [lo, hi), by van
// Herk / Gil-Werman: a prefix and a suffix maximum per block of 2k + 1, so the cost does not
// grow with k.
void windowMax(const std::uint8_t* in, int w, int lo, int hi, int k, std::uint8_t* out, std::vector<std::uint8_t>& g,
               std::vector<std::uint8_t>& h) {
  if (k <= 0) {
    std::copy(in + lo, in + hi, out + lo);
    return;
  }
  const int b = 2 * k + 1;
  const int n = (hi - lo) + 2 * k;  // the window of every x in [lo, hi)
  g.resize(std::size_t(n));
  h.resize(std::size_t(n));
  const int first = lo - k;
  auto at = [&](int i) {
    const int x = first + i;
    return x >= 0 && x < w ? in[x] : std::uint8_t(0);
  };
  for (int start = 0; start < n; start += b) {
    const int end = std::min(n, start + b);
    g[std::size_t(start)] = at(start);
    for (int i = start + 1; i < end; ++i) g[std::size_t(i)] = std::max(g[std::size_t(i - 1)], at(i));
    h[std::size_t(end - 1)] = at(end - 1);
    for (int i = end - 2; i >= start; --i) h[std::size_t(i)] = std::max(h[std::size_t(i + 1)], at(i));
  }
  for (int x = lo; x < hi; ++x) {
    const int i = x - lo;
    out[x] = std::max(h[std::size_t(i)], g[std::size_t(i + 2 * k)]);
  }
}

}  // namespace

QImage DilateAlpha8(const QImage& mask, double radius) {
  if (mask.isNull() || radius <= 0) return mask;
  const int w = mask.width(), h = mask.height();
  const int r = int(std::ceil(radius));
  // Per row offset dy, the reach in x of the disc.
  std::vector<int> reach(std::size_t(2 * r + 1));
  int widest = -1;
  for (int dy = -r; dy <= r; ++dy) {
    const double span = (radius + 0.5) * (radius + 0.5) - double(dy) * dy;
    reach[std::size_t(dy + r)] = span < 0 ? -1 : int(std::floor(std::sqrt(span)));
    widest = std::max(widest, reach[std::size_t(dy + r)]);
  }
  QImage out(w, h, QImage::Format_Alpha8);
  out.fill(0);
  if (widest < 0) return out;
  // One widened row per reach (the disc's rows share them), worked out once per source row.
  std::vector<std::vector<std::uint8_t>> widened(std::size_t(widest + 1));
  std::vector<bool> made(std::size_t(widest + 1));
  std::vector<std::uint8_t> g, hh;
  for (int sy = 0; sy < h; ++sy) {
    const std::uint8_t* in = mask.constScanLine(sy);
    // Only the columns the row's marks can reach change.
    const auto firstMark = std::find_if(in, in + w, [](std::uint8_t v) { return v != 0; });
    if (firstMark == in + w) continue;
    int last = w - 1;
    while (in[last] == 0) --last;
    const int lo = std::max(0, int(firstMark - in) - widest), hi = std::min(w, last + widest + 1);
    std::fill(made.begin(), made.end(), false);
    for (int dy = -r; dy <= r; ++dy) {
      const int y = sy + dy, k = reach[std::size_t(dy + r)];
      if (y < 0 || y >= h || k < 0) continue;
      std::vector<std::uint8_t>& row = widened[std::size_t(k)];
      if (!made[std::size_t(k)]) {
        row.resize(std::size_t(w));
        windowMax(in, w, lo, hi, k, row.data(), g, hh);
        made[std::size_t(k)] = true;
      }
      std::uint8_t* o = out.scanLine(y);
      for (int x = lo; x < hi; ++x) o[x] = std::max(o[x], row[std::size_t(x)]);
    }
  }
  return out;
}
