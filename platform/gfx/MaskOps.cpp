#include "platform/gfx/MaskOps.h"

#include <emmintrin.h>
#include <immintrin.h>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>
#include "foundation/numeric/ProcessorAvx2.h"

namespace {

// out[x] = the largest of a[x] and b[x], sixteen at a time.
void maxRows(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, int n) {
  int x = 0;
  for (; x + 16 <= n; x += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_max_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x))));
  for (; x < n; ++x) out[x] = std::max(a[x], b[x]);
}

}  // namespace

QImage DilateAlpha8(const QImage& mask, double radius) {
  if (mask.isNull() || radius <= 0) return mask;
  const int w = mask.width(), h = mask.height();
  const int r = int(std::ceil(radius));
  // Per row offset dy, the reach in x of the disc.
  std::vector<int> reach(std::size_t(2 * r + 1));
  int widest = -1;
  for (int dy = -r; dy <= r; ++dy) {
    const double span = (radius + 0.5) * (radius + 0.5) - double(dy) * dy;
    reach[std::size_t(dy + r)] = span < 0 ? -1 : int(std::floor(std::sqrt(span)));
    widest = std::max(widest, reach[std::size_t(dy + r)]);
  }
  QImage out(w, h, QImage::Format_Alpha8);
  out.fill(0);
  if (widest < 0) return out;
  // Per source row, its widening by every reach k, each from the one before: the largest of
  // in[x - k .. x + k] is, from k = 2 on, the larger of the k - 1 widening one to the left and
  // one to the right.
  // Rows are padded by the widest reach so that no step looks past their ends.
  const int pad = widest + 1, n = w + 2 * pad;
  std::vector<std::vector<std::uint8_t>> widened(std::size_t(widest + 1), std::vector<std::uint8_t>(std::size_t(n)));
  for (int sy = 0; sy < h; ++sy) {
    const std::uint8_t* in = mask.constScanLine(sy);
    // Only the columns the row's marks can reach change.
    const auto firstMark = std::find_if(in, in + w, [](std::uint8_t v) { return v != 0; });
    if (firstMark == in + w) continue;
    int last = w - 1;
    while (in[last] == 0) --last;
    const int first = int(firstMark - in);
    const int lo = std::max(0, first - widest), hi = std::min(w, last + widest + 1);
    std::uint8_t* base = widened[0].data() + pad;
    // Each widening is needed one column further out on each side than the next one reads.
    std::fill(base + lo - widest, base + hi + widest, std::uint8_t(0));
    std::copy(in + first, in + last + 1, base + first);
    for (int k = 1; k <= widest; ++k) {
      const std::uint8_t* prev = widened[std::size_t(k - 1)].data() + pad;
      std::uint8_t* row = widened[std::size_t(k)].data() + pad;
      const int from = lo - (widest - k), end = hi + (widest - k);
      maxRows(row + from, prev + from - 1, prev + from + 1, end - from);
      if (k == 1) maxRows(row + from, row + from, prev + from, end - from);
    }
    for (int dy = -r; dy <= r; ++dy) {
      const int y = sy + dy, k = reach[std::size_t(dy + r)];
      if (y < 0 || y >= h || k < 0) continue;
      const std::uint8_t* row = widened[std::size_t(k)].data() + pad;
      std::uint8_t* o = out.scanLine(y);
      maxRows(o + lo, o + lo, row + lo, hi - lo);
    }
  }
  return out;
}

void CoverageToAlpha(const std::uint8_t* body, const std::uint8_t* border, const std::uint8_t* mask, int n,
                     TCoveragePart part, int opacity, std::uint8_t* alpha) {
  const auto coverage = [&](int i) {
    const int c = part == TCoveragePart::Whole ? border[i]
                  : part == TCoveragePart::Body ? body[i]
                                                : std::max(0, border[i] - body[i]);
    return mask ? c * mask[i] / 255 : c;
  };
  int x = 0;
  if (mask) {
    for (; x < n; ++x) alpha[x] = std::uint8_t(coverage(x) * opacity / 255);
    return;
  }
  // x / 255 truncated is (x * 0x8081) >> 23 for every 16-bit x.
  const __m128i zero = _mm_setzero_si128(), scale = _mm_set1_epi16(short(opacity)),
                magic = _mm_set1_epi16(short(0x8081));
  for (; x + 16 <= n; x += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(body + x));
    const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(border + x));
    const __m128i c = part == TCoveragePart::Whole ? e : part == TCoveragePart::Body ? b : _mm_subs_epu8(e, b);
    __m128i out = c;
    if (opacity < 255) {
      __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), scale);
      __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), scale);
      lo = _mm_srli_epi16(_mm_mulhi_epu16(lo, magic), 7);
      hi = _mm_srli_epi16(_mm_mulhi_epu16(hi, magic), 7);
      out = _mm_packus_epi16(lo, hi);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + x), out);
  }
  for (; x < n; ++x) alpha[x] = std::uint8_t(coverage(x) * opacity / 255);
}

namespace {

// (v + 127) / 255 for v + 127 below 65535, per 16-bit lane.
__m128i roundedDiv255(__m128i v) {
  v = _mm_add_epi16(v, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
}


// Four BGRX pixels at a time, by the same sums as one at a time.
int mixFour(std::uint8_t* pixels, const std::uint8_t* alpha, int n, int red, int green, int blue, TMixAlpha fourth) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  const __m128i colour = _mm_setr_epi16(blue, green, red, 0, blue, green, red, 0);
  const __m128i keepFourth = fourth == TMixAlpha::Clear ? _mm_set1_epi32(0x00FFFFFF) : _mm_set1_epi32(-1);
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    std::uint32_t four;
    std::memcpy(&four, alpha + x, 4);
    if (four == 0) continue;
    auto* at = reinterpret_cast<__m128i*>(pixels + std::ptrdiff_t(x) * 4);
    const __m128i old = _mm_loadu_si128(at);
    // Each pixel's alpha over its four 16-bit lanes: two pixels per half.
    const __m128i a16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero);
    const __m128i pairs = _mm_unpacklo_epi16(a16, a16);
    const __m128i spread[2] = {_mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)};
    __m128i halves[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i a = spread[h];
      const __m128i p = h ? _mm_unpackhi_epi8(old, zero) : _mm_unpacklo_epi8(old, zero);
      halves[h] = roundedDiv255(_mm_add_epi16(_mm_mullo_epi16(p, _mm_sub_epi16(full, a)), _mm_mullo_epi16(colour, a)));
    }
    __m128i mixed = _mm_and_si128(_mm_packus_epi16(halves[0], halves[1]), keepFourth);
    // Pixels of alpha 0 keep what they had, fourth byte and all.
    const __m128i untouched = _mm_cmpeq_epi32(_mm_unpacklo_epi16(a16, zero), zero);
    mixed = _mm_or_si128(_mm_and_si128(untouched, old), _mm_andnot_si128(untouched, mixed));
    _mm_storeu_si128(at, mixed);
  }
  return x;
}

// (p * (255 - a) + colour * a + 127) / 255 per 16-bit lane.
__attribute__((target("avx2"), always_inline)) inline __m256i mixHalfAvx2(__m256i p, __m256i a, __m256i colour) {
  __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(p, _mm256_sub_epi16(_mm256_set1_epi16(255), a)),
                               _mm256_mullo_epi16(colour, a));
  v = _mm256_add_epi16(v, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), 8);
}

// Eight BGRX pixels at a time with 256-bit words, by the same sums: gives the pixels done.
__attribute__((target("avx2"))) int mixEightAvx2(std::uint8_t* pixels, const std::uint8_t* alpha, int n, int red,
                                                 int green, int blue, TMixAlpha fourth) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i colour = _mm256_setr_epi16(short(blue), short(green), short(red), 0, short(blue), short(green),
                                           short(red), 0, short(blue), short(green), short(red), 0, short(blue),
                                           short(green), short(red), 0);
  const __m256i keepFourth = fourth == TMixAlpha::Clear ? _mm256_set1_epi32(0x00FFFFFF) : _mm256_set1_epi32(-1);
  // Each pixel's alpha into its four bytes; pixels 0-3 in the low half, 4-7 in the high one.
  const __m256i spreadIndex = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
                                               6, 6, 6, 6, 7, 7, 7, 7);
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, alpha + x, 8);
    if (eight == 0) continue;
    auto* at = reinterpret_cast<__m256i*>(pixels + std::ptrdiff_t(x) * 4);
    const __m256i old = _mm256_loadu_si256(at);
    const __m256i a = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_cvtsi64_si128(std::int64_t(eight))), spreadIndex);
    const __m256i lo = mixHalfAvx2(_mm256_unpacklo_epi8(old, zero), _mm256_unpacklo_epi8(a, zero), colour);
    const __m256i hi = mixHalfAvx2(_mm256_unpackhi_epi8(old, zero), _mm256_unpackhi_epi8(a, zero), colour);
    const __m256i mixed = _mm256_and_si256(_mm256_packus_epi16(lo, hi), keepFourth);
    // Pixels of alpha 0 keep what they had, fourth byte and all.
    _mm256_storeu_si256(at, _mm256_blendv_epi8(mixed, old, _mm256_cmpeq_epi32(a, zero)));
  }
  return x;
}

}  // namespace

void MixSolidRow(std::uint8_t* pixels, const std::uint8_t* alpha, int n, int bytes, int red, int green, int blue,
                 TMixAlpha fourth) {
  int done = 0;
  if (bytes == 4) {
    if (ProcessorHasAvx2()) done = mixEightAvx2(pixels, alpha, n, red, green, blue, fourth);
    done += mixFour(pixels + std::ptrdiff_t(done) * 4, alpha + done, n - done, red, green, blue, fourth);
  }
  for (int x = done; x < n;) {
    // Between glyphs most of a row is empty.
    if (x + 8 <= n) {
      std::uint64_t eight;
      std::memcpy(&eight, alpha + x, 8);
      if (eight == 0) {
        x += 8;
        continue;
      }
    }
    const int a = alpha[x];
    std::uint8_t* p = pixels + std::ptrdiff_t(x) * bytes;
    ++x;
    if (a == 0) continue;
    if (a == 255) {
      p[0] = std::uint8_t(blue);
      p[1] = std::uint8_t(green);
      p[2] = std::uint8_t(red);
      if (bytes == 4) p[3] = 0;
      continue;
    }
    p[0] = std::uint8_t((p[0] * (255 - a) + blue * a + 127) / 255);
    p[1] = std::uint8_t((p[1] * (255 - a) + green * a + 127) / 255);
    p[2] = std::uint8_t((p[2] * (255 - a) + red * a + 127) / 255);
    if (bytes == 4) p[3] = fourth == TMixAlpha::Clear ? 0 : std::uint8_t((p[3] * (255 - a) + 127) / 255);
  }
}
