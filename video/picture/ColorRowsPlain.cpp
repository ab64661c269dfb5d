/*
 * Converts two rows at a time between packed 4:2:2 or RGB pixels and planes in which both rows
 * share one half-width chroma row, in portable scalar code. The 4:2:2 and RGB-in loops step by
 * pixel pair, so they leave the last pixel of an odd width unwritten; the RGB-out loop steps by
 * pixel. RGB output adds lookup-table terms, built on first use and then shared read-only. The
 * SIMD members call some of these routines for the pixels left over after their 16-pixel groups,
 * so the rounding here must match theirs.
 */
#include "video/picture/ColorRows.h"

namespace {

// Entries are products scaled by 8192, so a pixel needs only additions and one shift. Luma below
// 16 gives negative entries, which clamp13 later turns into 0.
TYuvToRgbTables makeTables() {
  TYuvToRgbTables t{};
  for (int i = 0; i < 256; ++i) {
    t.y[i] = 9535 * (i - 16);
    t.ub[i] = 16531 * (i - 128);
    t.ug[i] = 3203 * (i - 128);
    t.vg[i] = 6660 * (i - 128);
    t.vr[i] = 13074 * (i - 128);
  }
  return t;
}

// The range is tested before the shift, so the narrowing cast only sees 0 to 255. The shift
// truncates: grey at luma 235 sums to 2088165 and gives 254, while luma 236 reaches 2097700 and is
// clamped to 255.
inline std::uint8_t clamp13(std::int32_t s) { return s < 0 ? 0 : s >= 256 * 8192 ? 255 : std::uint8_t(s >> 13); }

// Halves round up, so 10 and 11 give 11, the same as _mm_avg_epu8 in the SIMD rows.
inline std::uint8_t avg(std::uint8_t a, std::uint8_t b) { return std::uint8_t((a + b + 1) >> 1); }

// Packed 4:2:2 with the byte offsets of the first luma and of U and V in each 4-byte group.
template <int Y0, int U, int V>
void packedRows(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1, std::uint8_t* u,
                std::uint8_t* v, int width) {
  for (int i = 0; i < width / 2; ++i, s0 += 4, s1 += 4) {
    y0[2 * i] = s0[Y0];
    y0[2 * i + 1] = s0[Y0 + 2];
    y1[2 * i] = s1[Y0];
    y1[2 * i + 1] = s1[Y0 + 2];
    // Chroma is already halved across the row in 4:2:2, so only the two rows are averaged.
    u[i] = avg(s0[U], s1[U]);
    v[i] = avg(s0[V], s1[V]);
  }
}

template <int Y0, int U, int V>
void toPacked(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
              std::uint8_t* d0, std::uint8_t* d1, int width) {
  for (int i = 0; i < width / 2; ++i, d0 += 4, d1 += 4) {
    d0[Y0] = y0[2 * i];
    d0[Y0 + 2] = y0[2 * i + 1];
    d1[Y0] = y1[2 * i];
    d1[Y0 + 2] = y1[2 * i + 1];
    // Both rows get the same chroma unfiltered. Passing one row as both d0 and d1 works when y0
    // and y1 are also the same row.
    d0[U] = d1[U] = u[i];
    d0[V] = d1[V] = v[i];
  }
}

}  // namespace

const TYuvToRgbTables& YuvToRgbTables() {
  // Initialisation of a local static runs once even with several threads calling, and the
  // reference stays valid afterwards.
  static const TYuvToRgbTables tables = makeTables();
  return tables;
}

void YUY2RowsPlain(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                   std::uint8_t* u, std::uint8_t* v, int width) {
  packedRows<0, 1, 3>(s0, s1, y0, y1, u, v, width);
}

void UYVYRowsPlain(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                   std::uint8_t* u, std::uint8_t* v, int width) {
  packedRows<1, 0, 2>(s0, s1, y0, y1, u, v, width);
}

template <int B, int G, int R, int Bpp>
void RgbRowsPlain(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                  std::uint8_t* u, std::uint8_t* v, int width) {
  // The weights add up to 220, so white gives (56100 >> 8) + 16 = 235 and black 16; no clamp is
  // needed.
  auto luma = [](const std::uint8_t* p) { return std::uint8_t(((66 * p[R] + 129 * p[G] + 25 * p[B]) >> 8) + 16); };
  for (int i = 0; i < width / 2; ++i, s0 += 2 * Bpp, s1 += 2 * Bpp) {
    const std::uint8_t* px[4] = {s0, s0 + Bpp, s1, s1 + Bpp};
    y0[2 * i] = luma(px[0]);
    y0[2 * i + 1] = luma(px[1]);
    y1[2 * i] = luma(px[2]);
    y1[2 * i + 1] = luma(px[3]);
    int rs = 0, gs = 0, bs = 0;
    for (const std::uint8_t* p : px) rs += p[R], gs += p[G], bs += p[B];
    // The sums cover four pixels, so the shift is 10 rather than 8. The weights cancel for grey,
    // giving exactly 128, and pure blue gives (114240 >> 10) + 128 = 239.
    u[i] = std::uint8_t(((112 * bs - 38 * rs - 74 * gs) >> 10) + 128);
    v[i] = std::uint8_t(((112 * rs - 94 * gs - 18 * bs) >> 10) + 128);
  }
}
// The template body is visible only here, so a byte order used from another source file needs its
// own instantiation in this list.
template void RgbRowsPlain<0, 1, 2, 4>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::uint8_t*,
                                       std::uint8_t*, std::uint8_t*, int);
template void RgbRowsPlain<0, 1, 2, 3>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::uint8_t*,
                                       std::uint8_t*, std::uint8_t*, int);
template void RgbRowsPlain<1, 2, 3, 4>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::uint8_t*,
                                       std::uint8_t*, std::uint8_t*, int);
template void RgbRowsPlain<2, 1, 0, 4>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::uint8_t*,
                                       std::uint8_t*, std::uint8_t*, int);

void YV12ToYUY2Plain(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                     std::uint8_t* d0, std::uint8_t* d1, int width) {
  toPacked<0, 1, 3>(y0, y1, u, v, d0, d1, width);
}

void YV12ToUYVYPlain(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                     std::uint8_t* d0, std::uint8_t* d1, int width) {
  toPacked<1, 0, 2>(y0, y1, u, v, d0, d1, width);
}

template <int B, int G, int R, int A, int Bpp>
void YV12ToRgbPlain(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                    std::uint8_t* d0, std::uint8_t* d1, int width) {
  const TYuvToRgbTables& t = YuvToRgbTables();
  for (int i = 0; i < width; ++i, d0 += Bpp, d1 += Bpp) {
    // An odd width reads one more chroma byte: at width 5, pixel 4 uses u[2].
    const std::int32_t ub = t.ub[u[i / 2]], g = t.ug[u[i / 2]] + t.vg[v[i / 2]], vr = t.vr[v[i / 2]];
    auto pixel = [&](std::uint8_t ys, std::uint8_t* d) {
      const std::int32_t y = t.y[ys];
      d[B] = clamp13(y + ub);
      d[G] = clamp13(y - g);
      d[R] = clamp13(y + vr);
      // With A at -1 the store is not compiled, so the byte before the pixel stays untouched.
      if constexpr (A >= 0) d[A] = 0;
    };
    pixel(y0[i], d0);
    pixel(y1[i], d1);
  }
}
template void YV12ToRgbPlain<0, 1, 2, -1, 3>(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                                             const std::uint8_t*, std::uint8_t*, std::uint8_t*, int);
template void YV12ToRgbPlain<0, 1, 2, 3, 4>(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                                            const std::uint8_t*, std::uint8_t*, std::uint8_t*, int);
template void YV12ToRgbPlain<1, 2, 3, 0, 4>(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                                            const std::uint8_t*, std::uint8_t*, std::uint8_t*, int);
template void YV12ToRgbPlain<2, 1, 0, 3, 4>(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                                            const std::uint8_t*, std::uint8_t*, std::uint8_t*, int);

// Coefficients are scaled by 64, so results differ slightly from the tables: grey at luma 235
// gives 16206 >> 6 = 253, not 254. Row ends use this beside SIMD pixels, so both must keep the
// same arithmetic.
void MmxYuvToRgb(int Y, int U, int V, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
  // 16-bit signed saturating arithmetic, as the MMX member computes it.
  auto sat = [](int x) { return x < -32768 ? -32768 : x > 32767 ? 32767 : x; };
  auto clip = [](int x) { return std::uint8_t(x < 0 ? 0 : x > 255 ? 255 : x); };
  const int t = (Y - 16) * 74, u = U - 128, v = V - 128;
  // Blue is the one sum that can pass 32767: 17686 + 16383 = 34069 saturates, and still clips to
  // 255.
  b = clip(sat(t + u * 129) >> 6);
  g = clip(sat(t - sat(u * 25 + v * 52)) >> 6);
  r = clip(sat(t + v * 102) >> 6);
}
