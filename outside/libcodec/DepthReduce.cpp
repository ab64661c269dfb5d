#include "outside/libcodec/DepthReduce.h"

#include <algorithm>
#include "foundation/bands/RowBands.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

int deepBits(int format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(format));
  if (!d || d->nb_components != 3 || d->log2_chroma_w != 1 || d->log2_chroma_h != 1) return 0;
  if ((d->flags & (AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PLANAR | AV_PIX_FMT_FLAG_RGB)) != AV_PIX_FMT_FLAG_PLANAR)
    return 0;
  const int bits = d->comp[0].depth;
  for (int i = 0; i < 3; ++i)
    if (d->comp[i].step != 2 || d->comp[i].shift != 0 || d->comp[i].depth != bits) return 0;
  return bits > 8 && bits <= 16 ? bits : 0;
}

void reduceRow(const std::uint16_t* s, std::uint8_t* d, int n, int shift) {
  const int half = 1 << (shift - 1);
  int x = 0;
#if defined(__SSE2__)
  // Rounded, shifted and packed with saturation: the same bytes as the loop below.
  const __m128i round = _mm_set1_epi16(short(half)), count = _mm_cvtsi32_si128(shift);
  for (; x + 16 <= n; x += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x + 8));
    const __m128i ra = _mm_srl_epi16(_mm_adds_epu16(a, round), count);
    const __m128i rb = _mm_srl_epi16(_mm_adds_epu16(b, round), count);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(ra, rb));
  }
#endif
  for (; x < n; ++x) d[x] = std::uint8_t(std::min(255, (s[x] + half) >> shift));
}

}  // namespace

bool CanReduceTo8Bit(int format) { return deepBits(format) != 0; }

bool ReduceTo8Bit(const AVFrame* f, AVFrame* to) {
  const int bits = deepBits(f->format);
  if (!bits || to->width != f->width || to->height != f->height) return false;
  const int shift = bits - 8;
  const int chromaW = (f->width + 1) / 2, chromaRows = (f->height + 1) / 2;
  // One unit is a chroma row with its two luma rows.
  RunInRowBands(chromaRows, std::size_t(f->width) * f->height * 3 / 2, [&](int first, int end) {
    for (int c = first; c < end; ++c) {
      for (int y = 2 * c; y < std::min(2 * c + 2, f->height); ++y)
        reduceRow(reinterpret_cast<const std::uint16_t*>(f->data[0] + std::ptrdiff_t(y) * f->linesize[0]),
                  to->data[0] + std::ptrdiff_t(y) * to->linesize[0], f->width, shift);
      for (int p = 1; p < 3; ++p)
        reduceRow(reinterpret_cast<const std::uint16_t*>(f->data[p] + std::ptrdiff_t(c) * f->linesize[p]),
                  to->data[p] + std::ptrdiff_t(c) * to->linesize[p], chromaW, shift);
    }
  });
  return true;
}
