#include "platform/gfx/PictureBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace d3d9impl {

namespace {

#if defined(__SSE2__)
// x / 255 truncated, exact for 0 <= x <= 65534: (x + 1 + (x >> 8)) >> 8.
inline __m128i div255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's fourth 16-bit lane copied into its other three.
inline __m128i alphaLanes(__m128i px16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF); }

// Four pixels at a time; the pixels done.
int blendFour(std::uint8_t* target, const std::uint8_t* picture, int n, TPictureBlend mode, int factor) {
  const __m128i zero = _mm_setzero_si128(), fourth = _mm_set1_epi32(int(0xFF000000u)), f = _mm_set1_epi16(short(factor));
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + 4 * x));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + 4 * x));
    const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    __m128i out;
    if (mode == TPictureBlend::Premultiplied) {
      // d * a / 255, then the colour added with the clamp at 255.
      const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), alphaLanes(slo)));
      const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), alphaLanes(shi)));
      out = _mm_adds_epu8(_mm_packus_epi16(lo, hi), s);
    } else {
      // c * (a * factor / 255) / 255 added to d with the clamp at 255.
      const __m128i lo = div255(_mm_mullo_epi16(slo, div255(_mm_mullo_epi16(alphaLanes(slo), f))));
      const __m128i hi = div255(_mm_mullo_epi16(shi, div255(_mm_mullo_epi16(alphaLanes(shi), f))));
      out = _mm_adds_epu8(d, _mm_packus_epi16(lo, hi));
    }
    out = _mm_or_si128(_mm_andnot_si128(fourth, out), _mm_and_si128(fourth, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4 * x), out);
  }
  return x;
}
#endif

}  // namespace

void BlendPictureRow(std::uint8_t* target, const std::uint8_t* picture, int n, TPictureBlend mode, int factor) {
  int x = 0;
#if defined(__SSE2__)
  x = blendFour(target, picture, n, mode, factor);
#endif
  for (; x < n; ++x) {
    std::uint8_t* d = target + 4 * x;
    const std::uint8_t* s = picture + 4 * x;
    for (int i = 0; i < 3; ++i) d[i] = BlendChannel(d[i], s[i], s[3], mode, factor);
  }
}

}  // namespace d3d9impl
