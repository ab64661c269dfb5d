#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>
#include "video/picture/ColorRows.h"
#include "foundation/numeric/ProcessorAvx2.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace {

#if defined(__SSE2__)
inline __m128i load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i load8(const std::uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void store(std::uint8_t* p, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
inline void store8(std::uint8_t* p, __m128i x) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), x); }

// 16 packed 4:2:2 pixels (32 bytes) into 16 luma bytes and 16 bytes of chroma pairs.
template <bool LumaFirst>
inline void splitPacked(const std::uint8_t* s, __m128i& y, __m128i& c) {
  const __m128i a = load(s), b = load(s + 16), low = _mm_set1_epi16(0xFF);
  const __m128i evenA = _mm_and_si128(a, low), evenB = _mm_and_si128(b, low);
  const __m128i oddA = _mm_srli_epi16(a, 8), oddB = _mm_srli_epi16(b, 8);
  const __m128i even = _mm_packus_epi16(evenA, evenB), odd = _mm_packus_epi16(oddA, oddB);
  y = LumaFirst ? even : odd;
  c = LumaFirst ? odd : even;
}

template <bool LumaFirst>
void packedRowsSimd(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                    std::uint8_t* u, std::uint8_t* v, int width) {
  const int groups = width / 16;
  const __m128i low = _mm_set1_epi16(0xFF);
  for (int g = 0; g < groups; ++g) {
    __m128i ya, ca, yb, cb;
    splitPacked<LumaFirst>(s0 + 32 * g, ya, ca);
    splitPacked<LumaFirst>(s1 + 32 * g, yb, cb);
    store(y0 + 16 * g, ya);
    store(y1 + 16 * g, yb);
    const __m128i c = _mm_avg_epu8(ca, cb);  // U V U V ... (first chroma byte first)
    const __m128i first = _mm_packus_epi16(_mm_and_si128(c, low), _mm_setzero_si128());
    const __m128i second = _mm_packus_epi16(_mm_srli_epi16(c, 8), _mm_setzero_si128());
    store8(u + 8 * g, first);
    store8(v + 8 * g, second);
  }
  const int done = groups * 16;
  if (done < width) {
    auto plain = LumaFirst ? YUY2RowsPlain : UYVYRowsPlain;
    plain(s0 + 2 * done, s1 + 2 * done, y0 + done, y1 + done, u + done / 2, v + done / 2, width - done);
  }
}

// 16 luma bytes and 8 of each chroma into 32 bytes of packed 4:2:2.
template <bool LumaFirst>
inline void storePacked(std::uint8_t* d, __m128i y, __m128i uv) {
  if (LumaFirst) {
    store(d, _mm_unpacklo_epi8(y, uv));
    store(d + 16, _mm_unpackhi_epi8(y, uv));
  } else {
    store(d, _mm_unpacklo_epi8(uv, y));
    store(d + 16, _mm_unpackhi_epi8(uv, y));
  }
}

// Two rows sharing their chroma; with one row (y1 null) only d0 is written.
template <bool LumaFirst>
void toPackedSimd(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                  std::uint8_t* d0, std::uint8_t* d1, int width) {
  const int groups = width / 16;
  for (int g = 0; g < groups; ++g) {
    const __m128i uv = _mm_unpacklo_epi8(load8(u + 8 * g), load8(v + 8 * g));
    storePacked<LumaFirst>(d0 + 32 * g, load(y0 + 16 * g), uv);
    if (y1) storePacked<LumaFirst>(d1 + 32 * g, load(y1 + 16 * g), uv);
  }
  const int done = groups * 16;
  if (done < width) {
    auto plain = LumaFirst ? YV12ToYUY2Plain : YV12ToUYVYPlain;
    // The plain routine writes a pair: with one row the same row is written twice, which is
    // only the last few pixels.
    plain(y0 + done, (y1 ? y1 : y0) + done, u + done / 2, v + done / 2, d0 + 2 * done, (y1 ? d1 : d0) + 2 * done,
          width - done);
  }
}

// The chroma terms of the MMX member's formula for eight pixel pairs, each repeated for its two
// pixels: U x 129 (blue), U x 25 + V x 52 (green), V x 102 (red), from U and V less 128.
struct TChromaTerms {
  __m128i b[2], g[2], r[2];  // pixels 0..7 and 8..15
};

inline TChromaTerms chromaTerms(const std::uint8_t* u, const std::uint8_t* v) {
  const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
  const __m128i uu = _mm_sub_epi16(_mm_unpacklo_epi8(load8(u), zero), c128);
  const __m128i vv = _mm_sub_epi16(_mm_unpacklo_epi8(load8(v), zero), c128);
  const __m128i b = _mm_mullo_epi16(uu, _mm_set1_epi16(129));
  const __m128i g = _mm_adds_epi16(_mm_mullo_epi16(uu, _mm_set1_epi16(25)), _mm_mullo_epi16(vv, _mm_set1_epi16(52)));
  const __m128i r = _mm_mullo_epi16(vv, _mm_set1_epi16(102));
  return {{_mm_unpacklo_epi16(b, b), _mm_unpackhi_epi16(b, b)},
          {_mm_unpacklo_epi16(g, g), _mm_unpackhi_epi16(g, g)},
          {_mm_unpacklo_epi16(r, r), _mm_unpackhi_epi16(r, r)}};
}

// Eight luma words with their chroma terms into 32 bytes of BGRA (alpha 0), in 16-bit signed
// saturating arithmetic.
inline void bgraEight(__m128i y, __m128i cb, __m128i cg, __m128i cr, std::uint8_t* d) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i t = _mm_mullo_epi16(_mm_sub_epi16(y, _mm_set1_epi16(16)), _mm_set1_epi16(74));
  const __m128i b = _mm_srai_epi16(_mm_adds_epi16(t, cb), 6);
  const __m128i g = _mm_srai_epi16(_mm_subs_epi16(t, cg), 6);
  const __m128i r = _mm_srai_epi16(_mm_adds_epi16(t, cr), 6);
  const __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, zero), _mm_packus_epi16(g, zero));
  const __m128i r0 = _mm_unpacklo_epi8(_mm_packus_epi16(r, zero), zero);
  store(d, _mm_unpacklo_epi16(bg, r0));
  store(d + 16, _mm_unpackhi_epi16(bg, r0));
}

// Sixteen pixels of one row.
inline void bgraSixteen(const std::uint8_t* y, const TChromaTerms& c, std::uint8_t* d) {
  const __m128i zero = _mm_setzero_si128(), y16 = load(y);
  bgraEight(_mm_unpacklo_epi8(y16, zero), c.b[0], c.g[0], c.r[0], d);
  bgraEight(_mm_unpackhi_epi8(y16, zero), c.b[1], c.g[1], c.r[1], d + 32);
}
#endif

// Interpolated chroma of one output row: far and near chroma rows.
inline std::uint8_t mixExact(std::uint8_t far, std::uint8_t near) { return std::uint8_t((far + 3 * near + 2) >> 2); }
inline std::uint8_t mixAvg(std::uint8_t far, std::uint8_t near) {
  auto avg = [](int a, int b) { return (a + b + 1) >> 1; };
  const int m = avg(far, near) - 1;
  return std::uint8_t(avg(m < 0 ? 0 : m, near));
}

#if defined(__SSE2__)
// The averaging mix and the packing of one row, 32 pixels at a time with 256-bit words: the same
// bytes as the 16-pixel loop below. Gives the pixels done.
__attribute__((target("avx2"))) int yuy2AvgRowAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                                                   const std::uint8_t* fu, const std::uint8_t* fv, bool mixed,
                                                   std::uint8_t* row, int w, bool stream) {
  const __m128i one = _mm_set1_epi8(1);
  auto mix = [&](const std::uint8_t* far, const std::uint8_t* near) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(near));
    if (!mixed) return b;
    const __m128i m = _mm_subs_epu8(_mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(far)), b), one);
    return _mm_avg_epu8(m, b);
  };
  stream = stream && (reinterpret_cast<std::uintptr_t>(row) & 31) == 0;
  int done = 0;
  for (; done + 32 <= w; done += 32) {
    const int c = done / 2;
    const __m128i mu = mix(fu + c, u + c), mv = mix(fv + c, v + c);
    // Lane 0 takes pixels 0..15 and lane 1 pixels 16..31; the unpacks work within lanes.
    const __m256i uv = _mm256_set_m128i(_mm_unpackhi_epi8(mu, mv), _mm_unpacklo_epi8(mu, mv));
    const __m256i yy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + done));
    const __m256i lo = _mm256_unpacklo_epi8(yy, uv), hi = _mm256_unpackhi_epi8(yy, uv);
    auto* out = reinterpret_cast<__m256i*>(row + 2 * done);
    const __m256i first = _mm256_permute2x128_si256(lo, hi, 0x20), second = _mm256_permute2x128_si256(lo, hi, 0x31);
    if (stream) {
      _mm256_stream_si256(out, first);
      _mm256_stream_si256(out + 1, second);
    } else {
      _mm256_storeu_si256(out, first);
      _mm256_storeu_si256(out + 1, second);
    }
  }
  return done;
}
#endif

// Whole-picture YV12 to YUY2: rows 0, 1 and the last two take their chroma row, the others
// mix the nearer chroma row with its neighbour. The mix and the packing are one pass per row.
template <bool Exact>
void yv12ToYUY2Interpolating(TPlanarView s, TPackedView d, int width, int height, int firstRow, int endRow,
                             TPlanesOrigin o) {
  const int ch = height / 2, w = width & ~1;
  for (int r = firstRow; r < std::min(endRow, height & ~1); ++r) {
    const int j = r / 2;
    const std::uint8_t* u = s.u + (j - o.chromaRow) * s.cStride;
    const std::uint8_t* v = s.v + (j - o.chromaRow) * s.cStride;
    const bool mixed = j >= 1 && j <= ch - 2;
    const int far = (r & 1) ? j + 1 : j - 1;
    const std::uint8_t* fu = mixed ? s.u + (far - o.chromaRow) * s.cStride : u;
    const std::uint8_t* fv = mixed ? s.v + (far - o.chromaRow) * s.cStride : v;
    const std::uint8_t* y = s.y + (r - o.lumaRow) * s.yStride;
    std::uint8_t* row = d.data + r * d.stride;
    int done = 0;
    const bool stream = d.streaming && (reinterpret_cast<std::uintptr_t>(row) & 15) == 0;
#if defined(__SSE2__)
    auto mix = [&](__m128i a, __m128i b) {
      if (!mixed) return b;
      if constexpr (Exact) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i fa = _mm_unpacklo_epi8(a, zero), nb = _mm_unpacklo_epi8(b, zero);
        const __m128i n3 = _mm_add_epi16(nb, _mm_add_epi16(nb, nb));
        return _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(fa, n3), _mm_set1_epi16(2)), 2), zero);
      } else {
        const __m128i m = _mm_subs_epu8(_mm_avg_epu8(a, b), _mm_set1_epi8(1));
        return _mm_avg_epu8(m, b);
      }
    };
    if constexpr (!Exact)
      if (ProcessorHasAvx2()) done = yuy2AvgRowAvx2(y, u, v, fu, fv, mixed, row, w, stream);
    for (; done + 16 <= w; done += 16) {
      const int c = done / 2;
      const __m128i mu = mix(load8(fu + c), load8(u + c)), mv = mix(load8(fv + c), load8(v + c));
      const __m128i yy = load(y + done), uv = _mm_unpacklo_epi8(mu, mv);
      if (stream) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(row + 2 * done), _mm_unpacklo_epi8(yy, uv));
        _mm_stream_si128(reinterpret_cast<__m128i*>(row + 2 * done + 16), _mm_unpackhi_epi8(yy, uv));
      } else {
        storePacked<true>(row + 2 * done, yy, uv);
      }
    }
#endif
    while (done < w) {
      std::uint8_t tu[16], tv[16];
      const int n = std::min(16, (w - done) / 2);
      for (int i = 0; i < n; ++i) {
        const int c = done / 2 + i;
        tu[i] = !mixed ? u[c] : Exact ? mixExact(fu[c], u[c]) : mixAvg(fu[c], u[c]);
        tv[i] = !mixed ? v[c] : Exact ? mixExact(fv[c], v[c]) : mixAvg(fv[c], v[c]);
      }
      // The pair routine with the same row twice writes these pixels twice.
      YV12ToYUY2Plain(y + done, y + done, tu, tv, row + 2 * done, row + 2 * done, 2 * n);
      done += 2 * n;
    }
  }
#if defined(__SSE2__)
  // Streamed rows are seen by other threads only after this.
  if (d.streaming) _mm_sfence();
#endif
}

}  // namespace

void YUY2RowsSimd(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                  std::uint8_t* u, std::uint8_t* v, int width) {
#if defined(__SSE2__)
  packedRowsSimd<true>(s0, s1, y0, y1, u, v, width);
#else
  YUY2RowsPlain(s0, s1, y0, y1, u, v, width);
#endif
}

void UYVYRowsSimd(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                  std::uint8_t* u, std::uint8_t* v, int width) {
#if defined(__SSE2__)
  packedRowsSimd<false>(s0, s1, y0, y1, u, v, width);
#else
  UYVYRowsPlain(s0, s1, y0, y1, u, v, width);
#endif
}

void BGRARowsSimd(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                  std::uint8_t* u, std::uint8_t* v, int width) {
  // The same coefficients and bytes as the plain routine; the compiler vectorises it.
  RgbRowsPlain<0, 1, 2, 4>(s0, s1, y0, y1, u, v, width);
}

void YV12ToYUY2Simd(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                    std::uint8_t* d0, std::uint8_t* d1, int width) {
#if defined(__SSE2__)
  toPackedSimd<true>(y0, y1, u, v, d0, d1, width);
#else
  YV12ToYUY2Plain(y0, y1, u, v, d0, d1, width);
#endif
}

void YV12ToUYVYSimd(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                    std::uint8_t* d0, std::uint8_t* d1, int width) {
#if defined(__SSE2__)
  toPackedSimd<false>(y0, y1, u, v, d0, d1, width);
#else
  YV12ToUYVYPlain(y0, y1, u, v, d0, d1, width);
#endif
}

#if defined(__SSE2__)
namespace {

// Sixteen pixels of one row with 256-bit words and the pair's chroma terms.
__attribute__((target("avx2"), always_inline)) inline void bgraRowAvx2(const std::uint8_t* y, __m256i cb, __m256i cg,
                                                                      __m256i cr, std::uint8_t* out) {
  const __m256i t = _mm256_mullo_epi16(
      _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y))), _mm256_set1_epi16(16)),
      _mm256_set1_epi16(74));
  const __m256i b = _mm256_srai_epi16(_mm256_adds_epi16(t, cb), 6);
  const __m256i g = _mm256_srai_epi16(_mm256_subs_epi16(t, cg), 6);
  const __m256i r = _mm256_srai_epi16(_mm256_adds_epi16(t, cr), 6);
  const __m256i br = _mm256_packus_epi16(b, r), g0 = _mm256_packus_epi16(g, _mm256_setzero_si256());
  const __m256i bg = _mm256_unpacklo_epi8(br, g0), r0 = _mm256_unpackhi_epi8(br, g0);
  const __m256i lo = _mm256_unpacklo_epi16(bg, r0), hi = _mm256_unpackhi_epi16(bg, r0);
  // A frame is written once and read by someone else: past the caches when the row allows.
  if ((reinterpret_cast<std::uintptr_t>(out) & 31) == 0) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(lo, hi, 0x31));
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(lo, hi, 0x31));
  }
}

// Sixteen pixels of a row pair with 256-bit words: the same arithmetic, twice the width.
__attribute__((target("avx2"))) void bgraRowsAvx2(const std::uint8_t* y0, const std::uint8_t* y1,
                                                  const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* d0,
                                                  std::uint8_t* d1, int groups) {
  const __m256i c128 = _mm256_set1_epi16(128), c129 = _mm256_set1_epi16(129), c25 = _mm256_set1_epi16(25),
                c52 = _mm256_set1_epi16(52), c102 = _mm256_set1_epi16(102);
  for (int g = 0; g < groups; ++g) {
    // Each chroma byte doubled for its two pixels, as words less 128.
    const __m128i u8 = load8(u + 8 * g), v8 = load8(v + 8 * g);
    const __m256i uu = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(u8, u8)), c128);
    const __m256i vv = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(v8, v8)), c128);
    const __m256i cb = _mm256_mullo_epi16(uu, c129);
    const __m256i cg = _mm256_adds_epi16(_mm256_mullo_epi16(uu, c25), _mm256_mullo_epi16(vv, c52));
    const __m256i cr = _mm256_mullo_epi16(vv, c102);
    bgraRowAvx2(y0 + 16 * g, cb, cg, cr, d0 + 64 * g);
    bgraRowAvx2(y1 + 16 * g, cb, cg, cr, d1 + 64 * g);
  }
  _mm_sfence();
}

}  // namespace
#endif

void YV12ToBGRA32Mmx(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                     std::uint8_t* d0, std::uint8_t* d1, int width) {
  int i = 0;
#if defined(__SSE2__)
  if (ProcessorHasAvx2()) {
    bgraRowsAvx2(y0, y1, u, v, d0, d1, width / 16);
    i = width & ~15;
  }
  // The chroma terms are worked out once for both rows of the pair.
  for (; i + 16 <= width; i += 16) {
    const TChromaTerms c = chromaTerms(u + i / 2, v + i / 2);
    bgraSixteen(y0 + i, c, d0 + 4 * i);
    bgraSixteen(y1 + i, c, d1 + 4 * i);
  }
#endif
  for (; i < width; ++i) {
    std::uint8_t* p = d0 + 4 * i;
    std::uint8_t* q = d1 + 4 * i;
    MmxYuvToRgb(y0[i], u[i / 2], v[i / 2], p[0], p[1], p[2]);
    MmxYuvToRgb(y1[i], u[i / 2], v[i / 2], q[0], q[1], q[2]);
    p[3] = q[3] = 0;
  }
}

void YV12ToBGR24Mmx(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                    std::uint8_t* d0, std::uint8_t* d1, int width) {
  for (int i = 0; i < width; ++i) {
    std::uint8_t* p = d0 + 3 * i;
    std::uint8_t* q = d1 + 3 * i;
    MmxYuvToRgb(y0[i], u[i / 2], v[i / 2], p[0], p[1], p[2]);
    MmxYuvToRgb(y1[i], u[i / 2], v[i / 2], q[0], q[1], q[2]);
  }
}

void YUY2ToYV12DirectSimd(TPackedView src, TPlanarView dst, int width, int height) {
  for (int r = 0; r + 1 < height; r += 2) {
    const std::uint8_t* s0 = src.data + r * src.stride;
    YUY2RowsSimd(s0, s0 + src.stride, dst.y + r * dst.yStride, dst.y + (r + 1) * dst.yStride,
                 dst.u + (r / 2) * dst.cStride, dst.v + (r / 2) * dst.cStride, width & ~1);
  }
}

void YV12ToYUY2DirectMmx(TPlanarView src, TPackedView dst, int width, int height, int firstRow, int endRow,
                         TPlanesOrigin origin) {
  yv12ToYUY2Interpolating<true>(src, dst, width, height, firstRow, endRow, origin);
}

void YV12ToYUY2DirectSse(TPlanarView src, TPackedView dst, int width, int height, int firstRow, int endRow,
                         TPlanesOrigin origin) {
  yv12ToYUY2Interpolating<false>(src, dst, width, height, firstRow, endRow, origin);
}
