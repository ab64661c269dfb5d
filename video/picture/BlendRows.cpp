/*
 * Blends a row of source bytes into a destination row in place, weighted by one alpha or by a mask
 * byte for each position. The plain functions apply mix byte by byte; the others run the same
 * arithmetic in 16-bit lanes through mixGroup and use mix for the bytes that fill no group.
 * Without SSE2 the Mmx and Sse2 names forward to the plain functions, so callers can link against
 * them on every target.
 */
#include "video/picture/BlendRows.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The weights add up to 255 but the shift divides by 256, so the result is at most 254 and fits a
// byte for a from 0 to 255. With a = 128, s = 200 and d = 100: (25600 + 12700) >> 8 = 149.
inline std::uint8_t mix(int s, int d, int a) { return std::uint8_t((a * s + (255 - a) * d) >> 8); }

#if defined(__SSE2__)
// The formula on the low `Bytes` (8 or 16) bytes, alpha per byte from a.
template <int Bytes>
inline void mixGroup(const std::uint8_t* s, std::uint8_t* d, __m128i a) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  const __m128i sv = Bytes == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(s))
                                 : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
  const __m128i dv = Bytes == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(d))
                                 : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
  auto half = [&](__m128i sh, __m128i dh, __m128i ah) {
    // The sum is at most 255 * 255 = 65025, which fits an unsigned 16-bit lane. The shift must be
    // the logical one, or sums above 32767 would be taken as negative.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(ah, sh), _mm_mullo_epi16(_mm_sub_epi16(full, ah), dh)), 8);
  };
  const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(a, zero));
  if constexpr (Bytes == 16) {
    const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(a, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
  } else {
    // Stores just the low 8 bytes, so the destination beyond the group stays untouched.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, lo));
  }
}

template <int Step>
void blendRowSimd(const std::uint8_t* s, std::uint8_t* d, int count, int alpha) {
  // The remainder is done first, so the groups end exactly at the row's end and nothing is read
  // past it. For count 35 and step 16, three bytes go through mix and the groups start at 3 and
  // 19.
  const int head = count % Step;
  for (int i = 0; i < head; ++i) d[i] = mix(s[i], d[i], alpha);
  const __m128i a = _mm_set1_epi8(char(alpha));
  for (int i = head; i < count; i += Step) mixGroup<Step>(s + i, d + i, a);
}

template <int Step>
void maskBlendRowSimd(const std::uint8_t* s, std::uint8_t* d, int count, const std::uint8_t* m) {
  int i = 0;
  while (count - i >= 4) {
    std::uint32_t group;
    // memcpy reads four mask bytes at any alignment.
    std::memcpy(&group, m + i, 4);
    // Skipping is not the same as blending with 0: mix would turn 200 into 199, while here the
    // destination byte keeps its value.
    if (group == 0) {
      i += 4;
    } else if (group == 0xFFFFFFFFu) {
      // Copying keeps the exact source value, where mix with 255 gives one less for any nonzero
      // byte. Results can therefore differ by one from MaskBlendRowPlain.
      std::memcpy(d + i, s + i, 4);
      i += 4;
    } else if (count - i >= Step) {
      const __m128i a = Step == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i))
                                   : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + i));
      // The whole group goes through the formula, including any 0 or 255 mask bytes in it.
      mixGroup<Step>(s + i, d + i, a);
      i += Step;
    } else {
      // At least four bytes are left but less than a full step, so this group is blended singly.
      for (int k = i; k < i + 4; ++k) d[k] = mix(s[k], d[k], m[k]);
      i += 4;
    }
  }
  // The last one to three bytes always use the formula, even where the mask is 0 or 255.
  for (; i < count; ++i) d[i] = mix(s[i], d[i], m[i]);
}
#endif

}  // namespace

void BlendRowPlain(const std::uint8_t* s, std::uint8_t* d, int count, int alpha) {
  for (int i = 0; i < count; ++i) d[i] = mix(s[i], d[i], alpha);
}

void MaskBlendRowPlain(const std::uint8_t* s, std::uint8_t* d, int count, const std::uint8_t* mask) {
  for (int i = 0; i < count; ++i) d[i] = mix(s[i], d[i], mask[i]);
}

#if defined(__SSE2__)
// Steps 8 bytes but uses SSE2 registers, so no MMX state has to be cleared afterwards.
void BlendRowMmx(const std::uint8_t* s, std::uint8_t* d, int count, int alpha) { blendRowSimd<8>(s, d, count, alpha); }
void BlendRowSse2(const std::uint8_t* s, std::uint8_t* d, int count, int alpha) {
  blendRowSimd<16>(s, d, count, alpha);
}
void MaskBlendRowMmx(const std::uint8_t* s, std::uint8_t* d, int count, const std::uint8_t* mask) {
  maskBlendRowSimd<8>(s, d, count, mask);
}
void MaskBlendRowSse2(const std::uint8_t* s, std::uint8_t* d, int count, const std::uint8_t* mask) {
  maskBlendRowSimd<16>(s, d, count, mask);
}
#else
void BlendRowMmx(const std::uint8_t* s, std::uint8_t* d, int count, int alpha) { BlendRowPlain(s, d, count, alpha); }
void BlendRowSse2(const std::uint8_t* s, std::uint8_t* d, int count, int alpha) { BlendRowPlain(s, d, count, alpha); }
void MaskBlendRowMmx(const std::uint8_t* s, std::uint8_t* d, int count, const std::uint8_t* mask) {
  MaskBlendRowPlain(s, d, count, mask);
}
void MaskBlendRowSse2(const std::uint8_t* s, std::uint8_t* d, int count, const std::uint8_t* mask) {
  MaskBlendRowPlain(s, d, count, mask);
}
#endif
