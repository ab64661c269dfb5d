/*
 * Resizes planar pictures with linear interpolation driven by tables worked out in advance.
 * InitSimpleResize turns sizes, warps and interlacing into a source position and weights in 256ths
 * for each target column and row. GetFrame_YV12 then sends each plane through resizePlane, which
 * blends two source rows into the work row and blends neighbouring samples of that row into the
 * target. The work row belongs to the context, so one context must not serve two GetFrame_YV12
 * calls at the same time.
 */
#include "video/picture/SimpleResize.h"

#include <algorithm>
#include <cmath>
#include "video/picture/PictureUnit.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Maps 0..1 onto itself with 0, 0.5 and 1 fixed, and with slope 2 - warp at the centre. A warp of
// 1 is the straight line; a warp of 1.5 moves 0.75 to 0.65625, nearer the middle.
double WarpPosition(double x, double warp) {
  const double c = 2 * x - 1, d = 2 - warp;
  return 0.5 + 0.5 * (d * c + (1 - d) * c * c * c);
}

namespace {

// Position in 256ths of a source pixel of target position i; the linear form is exact integers.
std::int64_t linearPosition(int i, int oldSize, int newSize) {
  // Both end positions meet exactly: going from 5 to 9 samples, i = 8 gives 1024, which is sample
  // 4, and i = 3 gives 384, which is 1.5 samples. A single target sample takes position 0, which
  // also avoids dividing by zero.
  return newSize > 1 ? std::int64_t(oldSize - 1) * i * 256 / (newSize - 1) : 0;
}

std::vector<TResizeEntry> columnTable(int newWidth, int oldWidth, double warp, bool chroma) {
  // Chroma column j sits on luma column 2j: with a warp it follows the luma curve there (for
  // linear resizing this is exactly the luma table's entry j).
  const int count = chroma ? newWidth / 2 : newWidth;
  const int sourceWidth = chroma ? oldWidth / 2 : oldWidth;
  std::vector<TResizeEntry> t(std::size_t(count) + 2);
  for (int i = 0; i < count; ++i) {
    std::int64_t p;
    if (warp != 1.0) {
      const double x = newWidth > 1 ? double(chroma ? 2 * i : i) / (newWidth - 1) : 0;
      p = std::int64_t(WarpPosition(x, warp) * (chroma ? 128 : 256) * (oldWidth - 1));
    } else {
      p = linearPosition(i, oldWidth, newWidth);
    }
    p = std::max<std::int64_t>(p, 0);
    const int k = int(p >> 8), f = int(p & 255);
    // Position 384 becomes column 1 with weights 128 and 128. From the last source column on, the
    // whole weight goes to that column, since it has no right neighbour to blend with.
    t[std::size_t(i)] = k > sourceWidth - 2 ? TResizeEntry{std::max(0, sourceWidth - 1), 256, 0}
                                            : TResizeEntry{k, 256 - f, f};
  }
  // Entries past the last column repeat the end so that a paired loop may run over.
  for (std::size_t i = std::size_t(count); i < t.size(); ++i) t[i] = count ? t[std::size_t(count) - 1] : TResizeEntry{0, 256, 0};
  return t;
}

// Interlaced target rows take only source rows of their own parity, so the step between neighbours
// is two rows, or 512 units. Position 1280 (row 5) gives an even target row {4, 128}, halfway
// between rows 4 and 6, and an odd one {5, 0}. An odd target row positioned above row 1 uses row 1
// unblended.
TResizeRow rowFromPosition(std::int64_t p, int i, bool interlaced) {
  if (!interlaced) return {int(p >> 8), int(p & 255)};
  if (i % 2 == 0) return {int(p >> 9) * 2, int((p >> 1) & 255)};
  if (p > 255) {
    const int row = int((p - 256) >> 9) * 2 + 1;
    return {row, int(((p - std::int64_t(row) * 256) >> 1) & 255)};
  }
  return {1, 0};
}

std::vector<TResizeRow> rowTable(int newHeight, int oldHeight, double warp, bool interlaced, bool chroma) {
  const int count = chroma ? newHeight / 2 : newHeight;
  const int sourceRows = chroma ? oldHeight / 2 : oldHeight;
  std::vector<TResizeRow> t(std::size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    std::int64_t p;
    if (!chroma) {
      p = warp != 1.0 ? std::int64_t(WarpPosition(newHeight > 1 ? double(i) / (newHeight - 1) : 0, warp) * 256 *
                                     (oldHeight - 1))
                      : linearPosition(i, oldHeight, newHeight);
    } else {
      // Chroma row i sits a quarter row below luma row 2i + 0.5 in chroma units.
      const double x = newHeight > 1 ? (2 * i + 0.5) / (newHeight - 1) : 0;
      // The 64 taken off is the quarter row in 256ths. With equal heights, (i + 0.25) x 256 - 64
      // is exactly 256i, so each chroma row maps to itself.
      p = warp != 1.0 ? std::int64_t(WarpPosition(x, warp) * 128 * (oldHeight - 1) - 64)
                      : std::int64_t((i + 0.25) * 256 * (oldHeight - 1) / std::max(1, newHeight - 1) - 64);
    }
    // An upscale's first chroma row would start above the plane.
    p = std::clamp<std::int64_t>(p, 0, std::int64_t(std::max(0, sourceRows - 1)) * 256);
    TResizeRow r = rowFromPosition(p, i, interlaced);
    // The interlaced form can answer row 1 for a plane that has only one row; this brings it back
    // to row 0.
    r.row = std::clamp(r.row, 0, std::max(0, sourceRows - 1));
    t[std::size_t(i)] = r;
  }
  return t;
}

// Blends count samples of rows a and b with weights 256 - f and f, f being 0..255. The scalar loop
// finishes what the 16-sample blocks leave, or does the whole row, with the same rounding, so the
// result does not depend on sse2. With f = 0 the row a comes through unchanged.
void verticalPass(std::uint8_t* w, const std::uint8_t* a, const std::uint8_t* b, int count, int f, bool sse2) {
  int x = 0;
#if defined(__SSE2__)
  if (sse2 && count >= 16) {
    const __m128i z = _mm_setzero_si128(), fa = _mm_set1_epi16(std::int16_t(256 - f)), fb = _mm_set1_epi16(std::int16_t(f)),
                  round = _mm_set1_epi16(128);
    for (; x + 16 <= count; x += 16) {
      const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
      const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
      auto half = [&](__m128i pa, __m128i pb) {
        // (a (256 - f) + b f + 128) >> 8 in unsigned 16-bit lanes: the sum stays below 65536.
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(pa, fa), _mm_mullo_epi16(pb, fb)), round), 8);
      };
      const __m128i lo = half(_mm_unpacklo_epi8(va, z), _mm_unpacklo_epi8(vb, z));
      const __m128i hi = half(_mm_unpackhi_epi8(va, z), _mm_unpackhi_epi8(vb, z));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w + x), _mm_packus_epi16(lo, hi));
    }
  }
#else
  (void)sse2;
#endif
  for (; x < count; ++x) w[x] = std::uint8_t((a[x] * (256 - f) + b[x] * f + 128) >> 8);
}

void resizePlane(const TSimpleResize& c, const std::vector<TResizeRow>& rows, const std::vector<TResizeEntry>& columns,
                 const std::uint8_t* src, int srcPitch, int srcRowSize, int srcRows, std::uint8_t* dst, int dstPitch,
                 int dstRowSize, int dstRows, std::uint8_t* work) {
  // The smaller of table size and target size bounds each loop, so a frame larger than the context
  // was made for is filled only in part.
  const int n = std::min<int>(dstRows, int(rows.size()));
  const int width = std::min<int>(dstRowSize, int(columns.size()));
  for (int i = 0; i < n; ++i) {
    const TResizeRow& r = rows[std::size_t(i)];
    int next;
    // The second row lies one step further, or two when interlaced to stay in the same field. The
    // last target row, or the last two when interlaced, blends with itself, and the limit below
    // keeps the row inside the plane.
    if (c.interlaced) next = i >= n - 2 ? r.row : r.row + 2;
    else next = i == n - 1 ? r.row : r.row + 1;
    next = std::min(next, srcRows - 1);
    verticalPass(work, src + std::ptrdiff_t(r.row) * srcPitch, src + std::ptrdiff_t(next) * srcPitch, srcRowSize,
                 r.weight, c.sse2);
    // Repeats the last sample once, because the loop below reads column + 1 even where its weight
    // is 0.
    work[srcRowSize] = work[std::max(0, srcRowSize - 1)];
    std::uint8_t* d = dst + std::ptrdiff_t(i) * dstPitch;
    for (int j = 0; j < width; ++j) {
      const TResizeEntry& e = columns[std::size_t(j)];
      // The weights add up to 256 and 128 rounds: 100 and 200 at equal weights give 38528 >> 8 =
      // 150.
      d[j] = std::uint8_t(std::clamp((work[e.column] * e.w0 + work[e.column + 1] * e.w1 + 128) >> 8, 0, 255));
    }
  }
}

}  // namespace

// Returns a context even for sizes or formats it cannot handle, or when a table allocation fails.
// Such a context is not ready and GetFrame_YV12 ignores it. The caller owns the result either way
// and releases it with DeleteSimpleResize.
TSimpleResize* InitSimpleResize(const TSimpleResizeSource& source, int newWidth, int newHeight, double hWarp,
                                double vWarp, bool interlaced, std::uint32_t cpuFlags) {
  auto* c = new TSimpleResize;
  c->newWidth = newWidth, c->newHeight = newHeight;
  c->oldWidth = source.width, c->oldHeight = source.height;
  c->hWarp = hWarp, c->vWarp = vWarp;
  c->sse2 = (cpuFlags & cpuSSE2) != 0;
  c->interlaced = interlaced;
  c->yv12 = source.planar420;
  if (!source.planar420 || newWidth < 1 || newHeight < 2 || source.width < 1 || source.height < 2) return c;
  try {
    c->lumaColumns = columnTable(newWidth, source.width, hWarp, false);
    c->chromaColumns = columnTable(newWidth, source.width, hWarp, true);
    c->lumaRows = rowTable(newHeight, source.height, vWarp, interlaced, false);
    c->chromaRows = rowTable(newHeight, source.height, vWarp, interlaced, true);
    c->workRow.assign(std::size_t(source.width) * 2 + 128, 0);
    // Set only after every table and the work row exist, so a failure halfway leaves the context
    // unusable rather than half filled.
    c->ready = true;
  } catch (const std::bad_alloc&) {
    c->ready = false;
  }
  return c;
}

void DeleteSimpleResize(TSimpleResize* context) { delete context; }

void GetFrame_YV12(TSimpleResize* c, const TResizeFrame& s, const TResizeFrame& d) {
  if (!c || !c->ready || !c->yv12) return;
  for (int p = 0; p < 3; ++p) {
    const bool chroma = p > 0;
    const int srcRows = chroma ? c->oldHeight / 2 : c->oldHeight;
    // The frame's own row size can shorten the source row but never extend it past the width the
    // tables were built for. A plane that is missing on either side is skipped and the others are
    // still resized.
    const int srcRowSize = std::min(s.rowSize[p], chroma ? c->oldWidth / 2 : c->oldWidth);
    if (!s.plane[p] || !d.plane[p] || srcRowSize < 1) continue;
    resizePlane(*c, chroma ? c->chromaRows : c->lumaRows, chroma ? c->chromaColumns : c->lumaColumns, s.plane[p],
                s.pitch[p], srcRowSize, srcRows, d.plane[p], d.pitch[p], d.rowSize[p], d.height[p], c->workRow.data());
  }
}
