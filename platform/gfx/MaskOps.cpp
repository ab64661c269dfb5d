#include "platform/gfx/MaskOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The largest value of in[x - k .. x + k] for every x (van Herk / Gil-Werman: a prefix and a
// suffix maximum per block of 2k + 1, so the cost does not grow with k).
void windowMax(const std::uint8_t* in, int w, int k, std::uint8_t* out, std::vector<std::uint8_t>& g,
               std::vector<std::uint8_t>& h) {
  if (k <= 0) {
    std::copy(in, in + w, out);
    return;
  }
  const int b = 2 * k + 1;
  const int n = w + 2 * k;  // padded with zeros on both sides
  g.assign(std::size_t(n), 0);
  h.assign(std::size_t(n), 0);
  auto at = [&](int i) { return i >= k && i < k + w ? in[i - k] : std::uint8_t(0); };
  for (int i = 0; i < n; ++i) g[std::size_t(i)] = i % b == 0 ? at(i) : std::max(g[std::size_t(i - 1)], at(i));
  for (int i = n - 1; i >= 0; --i)
    h[std::size_t(i)] = (i % b == b - 1 || i == n - 1) ? at(i) : std::max(h[std::size_t(i + 1)], at(i));
  for (int x = 0; x < w; ++x) out[x] = std::max(h[std::size_t(x)], g[std::size_t(x + 2 * k)]);
}

}  // namespace

QImage DilateAlpha8(const QImage& mask, double radius) {
  if (mask.isNull() || radius <= 0) return mask;
  const int w = mask.width(), h = mask.height();
  const int r = int(std::ceil(radius));
  // Per row offset dy, the reach in x of the disc.
  std::vector<int> reach(std::size_t(2 * r + 1));
  for (int dy = -r; dy <= r; ++dy) {
    const double span = (radius + 0.5) * (radius + 0.5) - double(dy) * dy;
    reach[std::size_t(dy + r)] = span < 0 ? -1 : int(std::floor(std::sqrt(span)));
  }
  QImage out(w, h, QImage::Format_Alpha8);
  out.fill(0);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w)), g, hh;
  for (int sy = 0; sy < h; ++sy) {
    const std::uint8_t* in = mask.constScanLine(sy);
    if (std::all_of(in, in + w, [](std::uint8_t v) { return v == 0; })) continue;
    // Each source row widens into the rows within the radius, by the reach at that distance.
    int lastReach = -2;
    for (int dy = -r; dy <= r; ++dy) {
      const int y = sy + dy, k = reach[std::size_t(dy + r)];
      if (y < 0 || y >= h || k < 0) continue;
      if (k != lastReach) windowMax(in, w, k, row.data(), g, hh), lastReach = k;
      std::uint8_t* o = out.scanLine(y);
      for (int x = 0; x < w; ++x) o[x] = std::max(o[x], row[std::size_t(x)]);
    }
  }
  return out;
}
