/*
 * Converts 4:2:0 planes of 9 to 16 bits a sample to 8 bits. ReduceDeepPlanes checks the format,
 * splits the picture into units and hands them to RunInRowBands, possibly on several threads; the
 * bands write separate rows and so need no lock. Both public functions end in reduceRow.
 */
#include "foundation/bands/DeepPlanes.h"

#include <algorithm>
#include <cstddef>
#include "foundation/bands/RowBands.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void reduceRow(const std::uint16_t* s, std::uint8_t* d, int n, int shift) {
  // Needs a shift of at least 1. For 10 bits the shift is 2 and half is 2: 513 becomes 515 >> 2 =
  // 128, while 1023 gives 256 and is clamped to 255.
  const int half = 1 << (shift - 1);
  int x = 0;
#if defined(__SSE2__)
  // Rounded, shifted and packed with saturation: the same bytes as the loop below.
  const __m128i round = _mm_set1_epi16(short(half)), count = _mm_cvtsi32_si128(shift);
  for (; x + 16 <= n; x += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x + 8));
    // The add must saturate: at 16 bits, 65535 + 128 would wrap to 127 and turn white into black.
    const __m128i ra = _mm_srl_epi16(_mm_adds_epu16(a, round), count);
    const __m128i rb = _mm_srl_epi16(_mm_adds_epu16(b, round), count);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(ra, rb));
  }
#endif
  for (; x < n; ++x) d[x] = std::uint8_t(std::min(255, (s[x] + half) >> shift));
}

}  // namespace

void ReduceDeepRow(const std::uint8_t* from, std::uint8_t* to, int n, int bits) {
  // Other depths leave the output row untouched.
  if (bits > 8 && bits <= 16 && n > 0) reduceRow(reinterpret_cast<const std::uint16_t*>(from), to, n, bits - 8);
}

void ReduceDeepPlanes(const TDeepPlanes& from, std::uint8_t* const to[3], const int toStride[3], const TDeepExtent& e) {
  if (from.Bits <= 8 || from.Bits > 16 || e.Width <= 0 || e.Height <= 0) return;
  const int shift = from.Bits - 8;
  auto row = [&](int plane, int y, int n) {
    reduceRow(reinterpret_cast<const std::uint16_t*>(from.Data[plane] + std::ptrdiff_t(y) * from.Stride[plane]),
              to[plane] + std::ptrdiff_t(y) * toStride[plane], n, shift);
  };
  // One unit is a chroma row with its two luma rows.
  const int units = std::max((e.Height + 1) / 2, e.ChromaHeight);
  RunInRowBands(units, std::size_t(e.Width) * std::size_t(e.Height) * 3 / 2, [&](int first, int end) {
    for (int c = first; c < end; ++c) {
      // An odd height leaves the last unit one luma row: height 5 gives 3 units, the last with row
      // 4 alone.
      for (int y = 2 * c; y < std::min(2 * c + 2, e.Height); ++y) row(0, y, e.Width);
      if (c < e.ChromaHeight)
        for (int p = 1; p < 3; ++p) row(p, c, e.ChromaWidth);
    }
  });
}
