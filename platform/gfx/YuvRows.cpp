/*
 * Turns rows of 4:2:0 luma and chroma into 32-bit pixels with integer sums. A row function does an
 * odd first pixel with YuvToRgb, gives the AVX2 loop the whole groups of eight, and finishes with
 * YuvToRgb from the count the loop returns. The coefficients stand in both YuvToRgb and rgbOfEight
 * and must change together, or the bytes would depend on the processor.
 */
#include "platform/gfx/YuvRows.h"

#include <immintrin.h>
#include <cstring>
#include "foundation/numeric/ProcessorAvx2.h"

namespace d3d9impl {

namespace {

// 256 * 8192 is the first sum that would shift to 256, so what reaches the cast fits a byte.
inline std::uint8_t clamp13(std::int32_t s) { return s < 0 ? 0 : s >= 256 * 8192 ? 255 : std::uint8_t(s >> 13); }

// The shift keeps the sign, so a negative sum stays below zero and the max turns it into 0, as
// clamp13 does.
__attribute__((target("avx2"), always_inline)) inline __m256i channel(__m256i sum) {
  return _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(sum, 13), _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// Eight pixels from their luma and their chroma (each value already doubled for its two
// pixels), eight 32-bit lanes: the scalar sums, then a shift and a clamp that give clamp13's bytes.
__attribute__((target("avx2"), always_inline)) inline __m256i rgbOfEight(__m256i Y, __m256i U, __m256i V) {
  const __m256i y = _mm256_mullo_epi32(_mm256_sub_epi32(Y, _mm256_set1_epi32(16)), _mm256_set1_epi32(9535));
  const __m256i u = _mm256_sub_epi32(U, _mm256_set1_epi32(128)), v = _mm256_sub_epi32(V, _mm256_set1_epi32(128));
  const __m256i b = channel(_mm256_add_epi32(y, _mm256_mullo_epi32(u, _mm256_set1_epi32(16531))));
  const __m256i g = channel(_mm256_sub_epi32(
      _mm256_sub_epi32(y, _mm256_mullo_epi32(u, _mm256_set1_epi32(3203))), _mm256_mullo_epi32(v, _mm256_set1_epi32(6660))));
  const __m256i r = channel(_mm256_add_epi32(y, _mm256_mullo_epi32(v, _mm256_set1_epi32(13074))));
  // Each channel is already within 0 to 255, so the shifted lanes cannot spill into one another.
  return _mm256_or_si256(_mm256_or_si256(b, _mm256_slli_epi32(g, 8)),
                         _mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_set1_epi32(int(0xFF000000u))));
}

__attribute__((target("avx2"), always_inline)) inline __m256i lumaOfEight(const std::uint8_t* y) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)));
}

// Pixels from an even one on, eight at a time: the pixels done.
__attribute__((target("avx2"))) int planarAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int n,
                                               std::uint32_t* out) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    // Eight pixels use four chroma bytes; loading just four keeps the read inside a row that ends
    // there.
    std::int32_t u4, v4;
    std::memcpy(&u4, u + x / 2, 4);
    std::memcpy(&v4, v + x / 2, 4);
    const __m128i uu = _mm_cvtsi32_si128(u4), vv = _mm_cvtsi32_si128(v4);
    const __m256i px = rgbOfEight(lumaOfEight(y + x), _mm256_cvtepu8_epi32(_mm_unpacklo_epi8(uu, uu)),
                                  _mm256_cvtepu8_epi32(_mm_unpacklo_epi8(vv, vv)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), px);
  }
  return x;
}

__attribute__((target("avx2"))) int interleavedAvx2(const std::uint8_t* y, const std::uint8_t* uv, int n,
                                                    std::uint32_t* out) {
  // Each even byte is taken twice, one U for two pixels; takeV does the same with the odd bytes.
  // An index of -1 writes zero.
  const __m128i takeU = _mm_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i takeV = _mm_setr_epi8(1, 1, 3, 3, 5, 5, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    // Eight pixels use four U, V pairs, also eight bytes, so the chroma offset is x and not x / 2.
    const __m128i pairs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(uv + x));
    const __m256i px = rgbOfEight(lumaOfEight(y + x), _mm256_cvtepu8_epi32(_mm_shuffle_epi8(pairs, takeU)),
                                  _mm256_cvtepu8_epi32(_mm_shuffle_epi8(pairs, takeV)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), px);
  }
  return x;
}

}  // namespace

std::uint32_t YuvToRgb(int Y, int U, int V) {
  // White at Y 235 with neutral chroma sums to 9535 * 219 = 2088165, which shifts down to 254, not
  // 255.
  const std::int32_t y = 9535 * (Y - 16), u = U - 128, v = V - 128;
  const std::uint32_t b = clamp13(y + 16531 * u), g = clamp13(y - 3203 * u - 6660 * v), r = clamp13(y + 13074 * v);
  return 0xFF000000u | r << 16 | g << 8 | b;
}

void PlanarRowToRgb(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int x0, int n,
                    std::uint32_t* out) {
  int i = 0;
  // An odd first pixel alone, so that the wide steps start on a chroma pair.
  if (x0 % 2 && n > 0) out[i] = YuvToRgb(y[x0], u[x0 / 2], v[x0 / 2]), ++i;
  if (ProcessorHasAvx2()) {
    // While pixels remain, x is even here, so x / 2 is the first chroma sample of the group.
    const int x = x0 + i;
    i += planarAvx2(y + x, u + x / 2, v + x / 2, n - i, out + i);
  }
  for (int x = x0 + i; i < n; ++i, ++x) out[i] = YuvToRgb(y[x], u[x / 2], v[x / 2]);
}

void InterleavedRowToRgb(const std::uint8_t* y, const std::uint8_t* uv, int x0, int n, std::uint32_t* out) {
  int i = 0;
  // x0 / 2 * 2 rounds down to the pair's U: pixel 5 takes uv[4] and uv[5].
  if (x0 % 2 && n > 0) out[i] = YuvToRgb(y[x0], uv[x0 / 2 * 2], uv[x0 / 2 * 2 + 1]), ++i;
  if (ProcessorHasAvx2()) {
    const int x = x0 + i;
    i += interleavedAvx2(y + x, uv + x, n - i, out + i);
  }
  for (int x = x0 + i; i < n; ++i, ++x) out[i] = YuvToRgb(y[x], uv[x / 2 * 2], uv[x / 2 * 2 + 1]);
}

}  // namespace d3d9impl
