/*
 * Sharpens luma by moving pixels: an edge map is built in the target buffer, blurred into a member
 * buffer, and its differences then decide where each inner pixel is sampled, through a table of
 * cubic weights made once at construction. The adaptive path computes no pixels itself; it packs
 * planes, scratch planes and settings into a byte record and hands that to a routine bound at
 * construction. Both paths keep buffers in the object between calls, so one object can serve one
 * call at a time.
 */
#include "video/picture/Warpsharp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"

// The weights are the cubic convolution kernel with a = -0.6, rounded to 16384ths. For i = 128 (x
// = 0.5) they are -0.075, 0.575, 0.575, -0.075, stored as -1229, 9421, 9421, -1229; for i = 0 the
// second tap carries the whole 16384.
TimgFilterWarpsharp::TimgFilterWarpsharp() {
  for (int i = 0; i < 256; ++i) {
    const double x = i / 256.0, a = -0.6;
    const double w[4] = {a * x - 2 * a * x * x + a * x * x * x, 1 - 2.4 * x * x + 1.4 * x * x * x,
                         0.6 * x + 1.8 * x * x - 1.4 * x * x * x, -0.6 * x * x + 0.6 * x * x * x};
    int q[4], sum = 0;
    for (int k = 0; k < 4; ++k) sum += q[k] = int(std::floor(w[k] * 16384 + 0.5));
    const int share = (16384 - sum) / 4;
    for (int k = 0; k < 4; ++k) Ftable[std::size_t(i)][std::size_t(k)] = std::int16_t(q[k] + share);
  }
  // By its full program-folder path only: never found through the search path.
  if ((FDllHan = LoadLibraryW(GetProgramFolder() + QStringLiteral("PProcDLL.dll"))))
    BindProc(FDllHan, Faws_run, "aws_run");
  Faws.assign(336, 0);
}

TimgFilterWarpsharp::~TimgFilterWarpsharp() {
  if (FDllHan) FreeLibrary(FDllHan);
}

// src and dst must not overlap: dst first holds the edge map, and the last stages still read the
// original pixels from src.
void TimgFilterWarpsharp::warpsharp(const std::uint8_t* src, std::uint8_t* dst, int depth, int threshold, int stride,
                                    int dx, int dy) {
  if (dx < 8 || dy < 8) {
    for (int y = 0; y < dy; ++y) std::memcpy(dst + std::ptrdiff_t(y) * stride, src + std::ptrdiff_t(y) * stride, std::size_t(std::max(dx, 0)));
    return;
  }
  // Leftovers of an earlier picture do not matter, because stages 1 and 2 rewrite both buffers in
  // full.
  if (dx != FWidth || dy != FHeight) {
    FWidth = dx, FHeight = dy;
    Fblur.assign(std::size_t(dx) * std::size_t(dy), 0);
    Fwork.assign(std::size_t(dx) * std::size_t(dy), 0);
  }
  auto S = [&](int x, int y) { return int(src[std::ptrdiff_t(y) * stride + x]); };
  // 1. The edge map, in dst.
  const int limit = std::min(threshold, 255);
  for (int y = 0; y < dy; ++y) {
    std::uint8_t* m = dst + std::ptrdiff_t(y) * stride;
    if (y == 0 || y == dy - 1) {
      std::memset(m, 0, std::size_t(dx));
      continue;
    }
    m[0] = m[dx - 1] = 0;
    for (int x = 1; x < dx - 1; ++x) {
      const int h = (S(x - 1, y - 1) + S(x - 1, y) + S(x - 1, y + 1)) - (S(x + 1, y - 1) + S(x + 1, y) + S(x + 1, y + 1));
      const int v = (S(x - 1, y - 1) + S(x, y - 1) + S(x + 1, y - 1)) - (S(x - 1, y + 1) + S(x, y + 1) + S(x + 1, y + 1));
      // This equals 4 times the larger plus 2 times the smaller of |h| and |v|: for 10 and 4 it is
      // 42 + 6 = 48.
      const int o = 3 * (std::abs(h) + std::abs(v)) + std::abs(std::abs(h) - std::abs(v));
      m[x] = std::uint8_t(std::max(0, std::min(o, limit)));
    }
  }
  // 2. The map blurred with 1 4 6 4 1 both ways.
  for (int y = 0; y < dy; ++y) {
    const std::uint8_t* m = dst + std::ptrdiff_t(y) * stride;
    std::uint16_t* w = Fwork.data() + std::ptrdiff_t(y) * dx;
    // The taps sum to 16, so the two columns at either side, which lack neighbours, are scaled by
    // 16 to match. The maximum, 16 * 255 = 4080, fits 16 bits.
    for (int x = 0; x < dx; ++x)
      w[x] = x < 2 || x >= dx - 2 ? std::uint16_t(16 * m[x])
                                  : std::uint16_t(m[x - 2] + 4 * m[x - 1] + 6 * m[x] + 4 * m[x + 1] + m[x + 2]);
  }
  for (int y = 0; y < dy; ++y) {
    std::uint8_t* b = Fblur.data() + std::ptrdiff_t(y) * dx;
    if (y < 2 || y >= dy - 2) {
      std::memcpy(b, dst + std::ptrdiff_t(y) * stride, std::size_t(dx));
      continue;
    }
    const std::uint16_t* w = Fwork.data() + std::ptrdiff_t(y) * dx;
    for (int x = 0; x < dx; ++x)
      b[x] = std::uint8_t(std::min(255, (w[x - 2 * dx] + 4 * w[x - dx] + 6 * w[x] + 4 * w[x + dx] + w[x + 2 * dx] + 128) >> 8));
  }
  auto B = [&](int x, int y) { return int(Fblur[std::size_t(y) * std::size_t(dx) + std::size_t(x)]); };
  // 3. Pixels moved along the gradient, sampled bicubically (taps kept inside the picture).
  for (int y = 0; y < 2; ++y) std::memcpy(dst + std::ptrdiff_t(y) * stride, src + std::ptrdiff_t(y) * stride, std::size_t(dx));
  for (int y = 2; y <= dy - 4; ++y) {
    std::uint8_t* out = dst + std::ptrdiff_t(y) * stride;
    for (int x : {0, 1, dx - 2, dx - 1}) out[x] = std::uint8_t(S(x, y));
    for (int x = 2; x < dx - 2; ++x) {
      const int gx = B(x - 1, y) - B(x + 1, y), gy = B(x, y - 1) - B(x, y + 1);
      // Displacements are counted in 1024ths of a pixel and held to two pixels either way.
      const int f = std::clamp(depth * gx + 512, -2048, 2048), g = std::clamp(depth * gy + 512, -2048, 2048);
      const int row0 = y + g / 1024 - 1, col0 = x + f / 1024 - 1;
      const auto& wy = Ftable[std::size_t((g >> 2) & 255)];
      const auto& wx = Ftable[std::size_t((f >> 2) & 255)];
      std::int64_t v = 0;
      for (int r = 0; r < 4; ++r) {
        const int yy = std::clamp(row0 + r, 0, dy - 1);
        int h = 0;
        for (int c = 0; c < 4; ++c) h += S(std::clamp(col0 + c, 0, dx - 1), yy) * wx[std::size_t(c)];
        // Two 14-bit weights leave 28 bits to remove: 8 go here, 20 at the end. A flat area of 100
        // gives h = 1638400, then 6400 for the row, and 100 after the last shift.
        v += std::int64_t((h + 128) >> 8) * wy[std::size_t(r)];
      }
      // The outer taps are negative, so a sharp edge can overshoot 0..255 and has to be clamped.
      out[x] = std::uint8_t(std::clamp(int((v + (1 << 19)) >> 20), 0, 255));
    }
  }
  // 4. The last three rows as they were.
  for (int y = std::max(2, dy - 3); y < dy; ++y)
    std::memcpy(dst + std::ptrdiff_t(y) * stride, src + std::ptrdiff_t(y) * stride, std::size_t(dx));
}

bool TimgFilterWarpsharp::awarpsharp(const std::uint8_t* srcy, const std::uint8_t* srcu, const std::uint8_t* srcv,
                                     std::uint8_t* dsty, std::uint8_t* dstu, std::uint8_t* dstv, int depth, int thresh,
                                     int blur, int cm, int bm, int stride, int dx, int dy) {
  if (!Faws_run) return false;
  if (FawsWork.empty() || FawsWork.size() < std::size_t(dx + 10) * std::size_t(dy + 10) * 2)
    FawsWork.assign(std::size_t(dx + 10) * std::size_t(dy + 10) * 2, 0);
  std::memset(Faws.data(), 0, Faws.size());
  auto put = [&](int offset, std::uintptr_t v) { std::memcpy(Faws.data() + offset, &v, sizeof v); };
  // Fields go in by memcpy because offsets such as 20 are not multiples of the pointer size.
  auto plane = [&](int offset, const void* p, int h, int w, int pitch) {
    put(offset, std::uintptr_t(p));
    const std::int32_t f[3] = {h, w, pitch};
    std::memcpy(Faws.data() + offset + 8, f, sizeof f);
  };
  // Pointer-sized fields on this platform: each plane takes 20 bytes, kept in the record's order.
  std::uint8_t* wy = FawsWork.data();
  // The scratch planes lie tightly behind one another: at 720 x 576 they start at 0, 414720 and
  // 518400 and end at 622080, within the 855560 bytes held.
  std::uint8_t* wu = wy + std::ptrdiff_t(dx) * dy;
  std::uint8_t* wv = wu + std::ptrdiff_t(dx / 2) * (dy / 2);
  plane(0, srcy, dy, dx, stride), plane(20, srcu, dy / 2, dx / 2, stride / 2), plane(40, srcv, dy / 2, dx / 2, stride / 2);
  plane(60, dsty, dy, dx, stride), plane(80, dstu, dy / 2, dx / 2, stride / 2), plane(100, dstv, dy / 2, dx / 2, stride / 2);
  plane(120, wy, dy, dx, dx), plane(140, wu, dy / 2, dx / 2, dx / 2), plane(160, wv, dy / 2, dx / 2, dx / 2);
  // Percentages become fixed point, rounded by the 0.5: thresh 50 is stored as 128, and depth 16
  // with blur 2 as 41. These twenty bytes fill 180..199; the rest of the record stays zero.
  const std::int32_t tail[5] = {std::int32_t(thresh / 100.0 * 256 + 0.5), blur,
                                std::int32_t(depth / 100.0 * 512 * blur / 4 + 0.5), cm, bm};
  std::memcpy(Faws.data() + 180, tail, sizeof tail);
  Faws_run(Faws.data());
  return true;
}
