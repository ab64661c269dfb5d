/*
 * Provides the row averages and gain loops in plain and SIMD forms, and builds a blend
 * deinterlacer and a clipped rectangle fill around them. GainBytes, GainWords and
 * BlendDeinterlacePlane take their routines from the table returned by PictureRoutines, and the
 * deinterlacer may replace its pair with SSE2 ones when everything is 16-byte aligned. The SIMD
 * routines process whole groups and finish the remainder one element at a time, so a count need
 * not be a multiple of the group size.
 */
#include "video/picture/PictureOps.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include "video/picture/PictureUnit.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
inline __m128i load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i load8(const std::uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void store8(std::uint8_t* p, __m128i x) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), x); }

// The exact 1-2-1 blend of 8 bytes in 16-bit lanes.
inline __m128i blend121(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c) {
  const __m128i z = _mm_setzero_si128();
  const __m128i wa = _mm_unpacklo_epi8(load8(a), z), wb = _mm_unpacklo_epi8(load8(b), z),
                wc = _mm_unpacklo_epi8(load8(c), z);
  // The largest sum is 4 x 255 + 2 = 1022, so 16-bit lanes cannot overflow.
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(wa, wc), _mm_add_epi16(_mm_add_epi16(wb, wb), _mm_set1_epi16(2)));
  return _mm_packus_epi16(_mm_srli_epi16(sum, 2), z);
}

// The aligned three-row blend: avg(avg(a, b) - 1 saturated, avg(b, c)), 16 bytes at a time.
void averageRows3Sse2(std::uint8_t* dst, const std::uint8_t* src, int count, std::ptrdiff_t stride) {
  const int groups = count / 16;
  const __m128i one = _mm_set1_epi8(1);
  for (int g = 0; g < groups; ++g) {
    const std::uint8_t* s = src + 16 * g;
    const __m128i a = load(s), b = load(s + stride), c = load(s + 2 * stride);
    // _mm_avg_epu8 rounds up; taking 1 off here cancels the second rounding. Rows 10, 20, 30 give
    // 15 - 1 = 14 and 25, then 20. Saturation keeps 0 from wrapping to 255, at the price that 0,
    // 0, 1 gives 1 where the exact blend gives 0.
    const __m128i ab = _mm_subs_epu8(_mm_avg_epu8(a, b), one);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * g), _mm_avg_epu8(ab, _mm_avg_epu8(b, c)));
  }
  for (int i = groups * 16; i < count; ++i) {
    const int a = src[i], b = src[i + stride], c = src[i + 2 * stride];
    dst[i] = std::uint8_t((((a + b + 1) >> 1) + ((b + c + 1) >> 1)) >> 1);
  }
}
#endif

}  // namespace

void AverageRows2Plain(std::uint8_t* dst, const std::uint8_t* src, int count, std::ptrdiff_t stride) {
  for (int i = 0; i < count; ++i) dst[i] = std::uint8_t((src[i] + src[i + stride] + 1) >> 1);
}

void AverageRows3Plain(std::uint8_t* dst, const std::uint8_t* src, int count, std::ptrdiff_t stride) {
  for (int i = 0; i < count; ++i)
    dst[i] = std::uint8_t((src[i] + 2 * src[i + stride] + src[i + 2 * stride] + 2) >> 2);
}

void GainBytesPlain(std::uint8_t* buffer, std::size_t count, int factor) {
  for (std::size_t i = 0; i < count; ++i) {
    const int v = buffer[i] * factor;
    // From 16384 = 256 x 64 upward the shifted value would no longer fit a byte. With factor 96,
    // 100 becomes 150, while 200 reaches 19200 and is stored as 255.
    buffer[i] = v >= 16384 ? 255 : std::uint8_t(v >> 6);
  }
}

void GainWordsPlain(std::int16_t* buffer, std::size_t count, int factor) {
  for (std::size_t i = 0; i < count / 2; ++i)
    buffer[i] = std::int16_t(std::clamp((buffer[i] * factor) >> 6, -32768, 32767));
}

// The SIMD members take 8 bytes per group and finish a short tail with the plain formula.
#if defined(__SSE2__)
void AverageRows2Mmx(std::uint8_t* dst, const std::uint8_t* src, int count, std::ptrdiff_t stride) {
  const int groups = count / 8;
  // _mm_avg_epu8 computes (a + b + 1) >> 1, the same formula as the plain tail, so the group
  // boundary does not show.
  for (int g = 0; g < groups; ++g) store8(dst + 8 * g, _mm_avg_epu8(load8(src + 8 * g), load8(src + 8 * g + stride)));
  AverageRows2Plain(dst + 8 * groups, src + 8 * groups, count - 8 * groups, stride);
}

void AverageRows3Mmx(std::uint8_t* dst, const std::uint8_t* src, int count, std::ptrdiff_t stride) {
  const int groups = count / 8;
  for (int g = 0; g < groups; ++g) {
    const std::uint8_t* s = src + 8 * g;
    store8(dst + 8 * g, blend121(s, s + stride, s + 2 * stride));
  }
  AverageRows3Plain(dst + 8 * groups, src + 8 * groups, count - 8 * groups, stride);
}

void GainBytesMmx(std::uint8_t* buffer, std::size_t count, int factor) {
  const std::size_t groups = count / 8;
  // The factor is narrowed to 16 bits and multiplied as unsigned, so the results match the plain
  // routine for factors 0 to 65535.
  const __m128i z = _mm_setzero_si128(), f = _mm_set1_epi16(std::int16_t(factor)), limit = _mm_set1_epi16(255);
  for (std::size_t g = 0; g < groups; ++g) {
    std::uint8_t* p = buffer + 8 * g;
    const __m128i w = _mm_unpacklo_epi8(load8(p), z);
    // b x factor can pass 16 bits: the high half tells the saturation.
    const __m128i lo = _mm_mullo_epi16(w, f), hi = _mm_mulhi_epu16(w, f);
    // Either half can reveal a product of 16384 or more: 255 x 300 = 76500 leaves only 10964 in
    // the low half, but 1 in the high half.
    const __m128i big = _mm_or_si128(_mm_cmpgt_epi16(hi, z), _mm_cmpgt_epi16(_mm_srli_epi16(lo, 14), z));
    const __m128i v = _mm_or_si128(_mm_andnot_si128(big, _mm_srli_epi16(lo, 6)), _mm_and_si128(big, limit));
    store8(p, _mm_packus_epi16(v, z));
  }
  GainBytesPlain(buffer + 8 * groups, count - 8 * groups, factor);
}

void GainWordsMmx(std::int16_t* buffer, std::size_t count, int factor) {
  // A factor beyond a signed 16-bit lane would be cut by the multiply below, so the plain loop
  // takes it.
  if (factor < -32768 || factor > 32767) return GainWordsPlain(buffer, count, factor);
  const std::size_t groups = count / 8;
  const __m128i f = _mm_set1_epi16(std::int16_t(factor));
  for (std::size_t g = 0; g < groups; ++g) {
    std::int16_t* p = buffer + 4 * g;
    const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    // Full 32-bit products from the low and high halves, shifted, then packed with saturation.
    const __m128i prod = _mm_unpacklo_epi16(_mm_mullo_epi16(w, f), _mm_mulhi_epi16(w, f));
    // The pack does the limiting: 30000 at factor 128 gives 60000, stored as 32767.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(_mm_srai_epi32(prod, 6), _mm_setzero_si128()));
  }
  // The pointer advances in words and the count in bytes: 20 bytes make 2 groups, which leaves 4
  // bytes, or 2 words, from buffer + 8.
  GainWordsPlain(buffer + 4 * groups, count - 8 * groups, factor);
}
#else
// Without SSE2 the same names forward to the plain loops, so code that refers to them builds
// either way.
void AverageRows2Mmx(std::uint8_t* d, const std::uint8_t* s, int n, std::ptrdiff_t st) { AverageRows2Plain(d, s, n, st); }
void AverageRows3Mmx(std::uint8_t* d, const std::uint8_t* s, int n, std::ptrdiff_t st) { AverageRows3Plain(d, s, n, st); }
void GainBytesMmx(std::uint8_t* b, std::size_t n, int f) { GainBytesPlain(b, n, f); }
void GainWordsMmx(std::int16_t* b, std::size_t n, int f) { GainWordsPlain(b, n, f); }
#endif

void GainBytes(std::uint8_t* buffer, std::size_t count, int factor) {
  // Factor 64 maps every byte to itself, so the buffer is left untouched.
  if (factor != 64) PictureRoutines().gainBytes(buffer, count, factor);
}

void GainWords(std::int16_t* buffer, std::size_t count, int factor) {
  if (factor != 64) PictureRoutines().gainWords(buffer, count, factor);
}

void BlendDeinterlacePlane(std::uint8_t* dst, const std::uint8_t* src, int width, int height, std::ptrdiff_t stride) {
  // The first and last rows each need a neighbour. With exactly two rows the loop below does not
  // run, and both outputs are the average of the pair.
  if (height < 2) throw std::invalid_argument("BlendDeinterlacePlane: a plane of fewer than two rows");
  const TPictureRoutines& r = PictureRoutines();
  TAverageRows avg2 = r.averageRows2, avg3 = r.averageRows3;
#if defined(__SSE2__)
  const auto aligned = [](std::uintptr_t v) { return v % 16 == 0; };
  // The stride is tested as well because each later row starts a multiple of it away. Three-row
  // results can therefore differ by one between aligned and unaligned buffers.
  if ((CpuFeatureFlags & cpuSSE2) && aligned(std::uintptr_t(dst)) && aligned(std::uintptr_t(src)) &&
      aligned(std::uintptr_t(stride))) {
    avg2 = AverageRows2Mmx;  // the two-row average is exact in every member
    avg3 = averageRows3Sse2;
  }
#endif
  avg2(dst, src, width, stride);
  // avg3 takes the row above as its source and reads two more below it. dst must be a separate
  // plane: in place, row 1 would read the already blended row 0.
  for (int row = 1; row <= height - 2; ++row) avg3(dst + row * stride, src + (row - 1) * stride, width, stride);
  avg2(dst + (height - 1) * stride, src + (height - 2) * stride, width, stride);
}

void FillPlaneRect(std::uint8_t* plane, int stride, int planeHeight, int left, int top, int width, int height,
                   std::uint8_t value) {
  // The right limit is the stride, as no visible width is passed. left = -4 with width 10 fills
  // columns 0 to 5.
  const int x0 = std::max(0, left), x1 = std::min(stride, left + width);
  const int y0 = std::max(0, top), y1 = std::min(planeHeight, top + height);
  // A negative width converted to size_t would become a huge memset length; an empty row range
  // simply ends the loop.
  if (x1 <= x0) return;
  for (int y = y0; y < y1; ++y) std::memset(plane + std::ptrdiff_t(y) * stride + x0, value, std::size_t(x1 - x0));
}
