#include "subtitles/picture/StretchSubImage.h"

#include <algorithm>

namespace {

// A source position as its pixel, its neighbour (clamped to the last one) and the fraction.
struct TTap {
  std::int32_t i0, i1, f;
};
TTap tap(std::int64_t v, int n) {
  const int i = int(std::min<std::int64_t>(v >> 16, n - 1));
  return TTap{i, std::min(i + 1, n - 1), std::int32_t(v >> 16 > n - 1 ? 0 : v & 0xFFFF)};
}

struct TAccum {
  std::uint64_t b = 0, g = 0, r = 0, a = 0;
};

inline void addPixel(TAccum& acc, std::uint32_t p, std::uint64_t w) {
  const std::uint64_t wa = w * (p >> 24);
  acc.a += wa;
  acc.b += wa * (p & 0xFF);
  acc.g += wa * ((p >> 8) & 0xFF);
  acc.r += wa * ((p >> 16) & 0xFF);
}

inline TSubSample sample(const std::uint32_t* src, int sw, const TTap& x, const TTap& y) {
  const std::uint32_t* r0 = src + std::size_t(y.i0) * std::size_t(sw);
  const std::uint32_t* r1 = src + std::size_t(y.i1) * std::size_t(sw);
  const std::uint32_t p00 = r0[x.i0], p10 = r0[x.i1], p01 = r1[x.i0], p11 = r1[x.i1];
  // Mostly transparent pictures: nothing to weigh.
  if (!((p00 | p10 | p01 | p11) >> 24)) return TSubSample{0, 0, 0, 0};
  const std::uint64_t fx = std::uint64_t(x.f), fy = std::uint64_t(y.f);
  const std::uint64_t w00 = ((65536 - fy) * (65536 - fx)) >> 16, w10 = ((65536 - fy) * fx) >> 16;
  const std::uint64_t w01 = (fy * (65536 - fx)) >> 16, w11 = (fy * fx) >> 16;
  TAccum acc;
  addPixel(acc, p00, w00);
  addPixel(acc, p10, w10);
  addPixel(acc, p01, w01);
  addPixel(acc, p11, w11);
  return TSubSample{std::uint32_t(acc.b >> 24), std::uint32_t(acc.g >> 24), std::uint32_t(acc.r >> 24),
                    std::uint32_t(acc.a >> 16)};
}

}  // namespace

TSubSample SampleSubPixel(const std::uint32_t* src, int sw, int sh, std::int64_t x, std::int64_t y) {
  return sample(src, sw, tap(x, sw), tap(y, sh));
}

void StretchSubImage(const std::uint32_t* src, int sw, int sh, std::uint32_t* dst, int dstw, int dsth, int dstpitch,
                     RECT r, TStretchScratch& scratch) {
  const int H = dsth < 0 ? -dsth : dsth;
  if (!src || !dst || sw <= 0 || sh <= 0 || dstw <= 0 || H <= 0) return;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.bottom < 0) r.bottom = -r.bottom;
  const std::int64_t dw = std::int64_t(r.right) - r.left, dh = std::int64_t(r.bottom) - r.top;
  const std::int64_t hx = dw >= 1 ? (std::int64_t(sw) * 65536 / dw) / 2 : 0;
  const std::int64_t hy = dh >= 1 ? (std::int64_t(sh) * 65536 / dh) / 2 : 0;
  // Moved back inside rather than cut; the steps stay, so an oversized rectangle shows part.
  if (r.right > dstw) r.left -= r.right - dstw, r.right = dstw;
  if (r.bottom > H) r.top -= r.bottom - H, r.bottom = H;
  r.left = std::clamp<LONG>(r.left, 0, dstw), r.right = std::clamp<LONG>(r.right, 0, dstw);
  r.top = std::clamp<LONG>(r.top, 0, H), r.bottom = std::clamp<LONG>(r.bottom, 0, H);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  // Per column and per row: the two sample positions, as taps.
  scratch.cols.resize(std::size_t(w) * 6);
  scratch.rows.resize(std::size_t(h) * 6);
  auto fill = [](std::int32_t* out, int n, std::int64_t half, int size) {
    for (int k = 0; k < n; ++k) {
      const std::int64_t v = std::int64_t(k) * 2 * half;
      const TTap a = tap(v, size), b = tap(v + half, size);
      std::int32_t* o = out + std::size_t(k) * 6;
      o[0] = a.i0, o[1] = a.i1, o[2] = a.f, o[3] = b.i0, o[4] = b.i1, o[5] = b.f;
    }
  };
  fill(scratch.cols.data(), w, hx, sw);
  fill(scratch.rows.data(), h, hy, sh);
  const std::ptrdiff_t stride = dstpitch / 4;
  for (int y = 0; y < h; ++y) {
    const int dy = r.top + y;
    std::uint32_t* out = dst + (dsth < 0 ? std::ptrdiff_t(H - 1 - dy) : std::ptrdiff_t(dy)) * stride + r.left;
    const std::int32_t* ry = scratch.rows.data() + std::size_t(y) * 6;
    const TTap y0{ry[0], ry[1], ry[2]}, y1{ry[3], ry[4], ry[5]};
    for (int x = 0; x < w; ++x) {
      const std::int32_t* cx = scratch.cols.data() + std::size_t(x) * 6;
      const TTap x0{cx[0], cx[1], cx[2]}, x1{cx[3], cx[4], cx[5]};
      const TSubSample s0 = sample(src, sw, x0, y0), s1 = sample(src, sw, x1, y0);
      const TSubSample s2 = sample(src, sw, x0, y1), s3 = sample(src, sw, x1, y1);
      const std::uint32_t a = (s0.a + s1.a + s2.a + s3.a) / 4;
      if (!a) {
        out[x] = 0xFF000000u;
        continue;
      }
      const std::uint32_t b = (s0.b + s1.b + s2.b + s3.b) / 4 * a / 256;
      const std::uint32_t g = (s0.g + s1.g + s2.g + s3.g) / 4 * a / 256;
      const std::uint32_t red = (s0.r + s1.r + s2.r + s3.r) / 4 * a / 256;
      out[x] = (255 - std::min(a, 255u)) << 24 | red << 16 | g << 8 | b;
    }
  }
}
