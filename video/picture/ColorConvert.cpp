/*
 * Converts pictures between separate Y, U and V planes with halved chroma and the packed, NV12 or
 * planar layouts of a caller's buffer. ConvertToYV12 and ConvertFromYV12 try a fast path for exact
 * formats and suitable sizes, then split the code into a bottom-up flag and a layout and switch on
 * the layout. Helpers below them work on pairs of rows, because two luma rows share one chroma
 * row, and treat odd sizes separately. The entry points take strides in pixels and scale them to
 * bytes per layout; the picture's chroma stride is half its luma stride. Outgoing packed and
 * planar copies are divided into bands cut between chroma rows, so no two bands write the same
 * row.
 */
#include "video/picture/ColorConvert.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include "foundation/bands/RowBands.h"
#include "video/picture/ColorRows.h"
#include "video/picture/PictureUnit.h"

namespace {

using Byte = std::uint8_t;

// Multiplies in 64 bits and throws when the result leaves the 32-bit range: 40000 * 60000 =
// 2400000000 is refused. Negative products within range pass.
std::ptrdiff_t checkedProduct(std::int64_t a, std::int64_t b) {
  const std::int64_t p = a * b;
  if (p > INT32_MAX || p < INT32_MIN) throw std::overflow_error("picture size");
  return std::ptrdiff_t(p);
}

// An odd width runs as the next even one when both strides leave room for it.
int pairWidth(int width, int strideA, int strideB) {
  // Width 5 becomes 6 when both strides are at least 6, and 4 otherwise. An even width comes back
  // unchanged either way.
  const int up = (width + 1) & ~1;
  return up <= strideA && up <= strideB ? up : width & ~1;
}

// Chroma samples of a row or column of `n` pixels: an odd last pixel has one of its own.
constexpr int chromaCount(int n) { return (n + 1) / 2; }

// Mirrors a row number for bottom-up buffers: of 4 rows, row 0 lies at 3. The row count must be
// that of the plane in question, luma or chroma.
inline int memoryRow(int r, int rows, bool bottomUp) { return bottomUp ? rows - 1 - r : r; }

// The SIMD member takes the whole rows, or only their whole 16-pixel groups when the packed
// stride is too short for its over-run; the plain member takes what is left.
struct TSplit {
  // The plain columns start where the SIMD columns end.
  int simdCols, plainCols;
};
TSplit splitColumns(int width, std::ptrdiff_t packedStride, int bpp, bool distinct) {
  // Width 20 at 2 bytes a pixel needs 64 bytes for its rounded-up 32 pixels. A stride of 40 gives
  // 16 SIMD columns and 4 plain ones. When both members are the same function there is no over-run
  // to allow for, and the whole width goes in one call.
  if (distinct && packedStride < std::ptrdiff_t((width + 15) & ~15) * bpp) return {width & ~15, width - (width & ~15)};
  return {width, 0};
}

// An RGB column past the pixel pairs (a stride with no room for the pair's second pixel) goes
// through the plain member as a pair of itself.
bool rgbEdgeColumn(int width, int cols, int bpp, std::ptrdiff_t cStride) {
  // cols is below width only for an odd width whose strides had no room for rounding up. The last
  // test asks whether the chroma row can hold one more sample: for width 5 and cols 4, a chroma
  // stride of 4 can, one of 2 cannot.
  return cols < width && bpp > 2 && cols / 2 < cStride;
}

// Here stride is in bytes, cols is the even count from pairWidth and width is the true one.
void packedToPlanes(const Byte* packed, std::ptrdiff_t stride, TPlanarView d, int width, int cols, int height,
                    bool bottomUp, TPackedToYV12Rows simd, TPackedToYV12Rows plain, int bpp) {
  const TSplit split = splitColumns(cols, stride, bpp, simd != plain);
  const bool edge = rgbEdgeColumn(width, cols, bpp, d.cStride);
  // An odd last row pairs with itself: its chroma comes from that row alone.
  for (int r = 0; r < height; r += 2) {
    // With height 5, the last turn has r = r1 = 4, so both luma pointers name the same row and it
    // is written twice with equal values.
    const int r1 = std::min(r + 1, height - 1);
    const Byte* s0 = packed + memoryRow(r, height, bottomUp) * stride;
    const Byte* s1 = packed + memoryRow(r1, height, bottomUp) * stride;
    Byte* y0 = d.y + r * d.yStride;
    Byte* y1 = d.y + r1 * d.yStride;
    Byte* u = d.u + (r / 2) * d.cStride;
    Byte* v = d.v + (r / 2) * d.cStride;
    if (split.simdCols) simd(s0, s1, y0, y1, u, v, split.simdCols);
    if (split.plainCols) {
      const int c = split.simdCols;
      // The offset c is a multiple of 16 here, so c / 2 lands exactly on the chroma sample of that
      // column.
      plain(s0 + c * bpp, s1 + c * bpp, y0 + c, y1 + c, u + c / 2, v + c / 2, split.plainCols);
    }
    if (edge) {
      // Eight bytes hold two pixels of up to 4 bytes each. The luma goes through temporaries
      // because the row may have no room for the pair's second sample; only the first one is
      // copied out.
      Byte p0[8], p1[8], t0[2], t1[2];
      for (int k = 0; k < 2; ++k) {
        std::memcpy(p0 + k * bpp, s0 + cols * bpp, size_t(bpp));
        std::memcpy(p1 + k * bpp, s1 + cols * bpp, size_t(bpp));
      }
      plain(p0, p1, t0, t1, u + cols / 2, v + cols / 2, 2);
      y0[cols] = t0[0], y1[cols] = t1[0];
    }
  }
}

void planesToPacked(TPlanarView s, Byte* packed, std::ptrdiff_t stride, int width, int cols, int height,
                    bool bottomUp, TYV12ToPackedRows simd, TYV12ToPackedRows plain, int bpp) {
  const TSplit split = splitColumns(cols, stride, bpp, simd != plain);
  const bool edge = rgbEdgeColumn(width, cols, bpp, s.cStride);
  // Bands count row pairs, not rows: height 5 has three pairs, the last being row 4 alone.
  RunInRowBands(chromaCount(height), std::size_t(stride) * height, [&](int firstPair, int endPair) {
    for (int r = 2 * firstPair; r < 2 * endPair; r += 2) {
      // An odd last row is written as a pair of itself.
      const int r1 = std::min(r + 1, height - 1);
      Byte* d0 = packed + memoryRow(r, height, bottomUp) * stride;
      Byte* d1 = packed + memoryRow(r1, height, bottomUp) * stride;
      const Byte* y0 = s.y + r * s.yStride;
      const Byte* y1 = s.y + r1 * s.yStride;
      const Byte* u = s.u + (r / 2) * s.cStride;
      const Byte* v = s.v + (r / 2) * s.cStride;
      if (split.simdCols) simd(y0, y1, u, v, d0, d1, split.simdCols);
      if (split.plainCols) {
        const int c = split.simdCols;
        plain(y0 + c, y1 + c, u + c / 2, v + c / 2, d0 + c * bpp, d1 + c * bpp, split.plainCols);
      }
      if (edge) {
        // The last luma sample is doubled to make a pair. Packing into temporaries and copying bpp
        // bytes keeps the write inside the row.
        const Byte l0[2] = {y0[cols], y0[cols]}, l1[2] = {y1[cols], y1[cols]};
        Byte t0[8], t1[8];
        plain(l0, l1, u + cols / 2, v + cols / 2, t0, t1, 2);
        std::memcpy(d0 + cols * bpp, t0, size_t(bpp));
        std::memcpy(d1 + cols * bpp, t1, size_t(bpp));
      }
    }
  });
}

// Rows [first, end) of a plane of `rows` rows.
void copyRows(const Byte* src, std::ptrdiff_t srcStride, Byte* dst, std::ptrdiff_t dstStride, int bytes, int rows,
              bool flip, int first, int end) {
  // The cap matters for odd heights: three chroma rows ask for luma rows up to 6 when only 5
  // exist. Mirroring uses the full row count, so each band of a flipped copy finds its own place.
  for (int r = first; r < std::min(end, rows); ++r)
    std::memcpy(dst + memoryRow(r, rows, flip) * dstStride, src + r * srcStride, size_t(bytes));
}
void copyRows(const Byte* src, std::ptrdiff_t srcStride, Byte* dst, std::ptrdiff_t dstStride, int bytes, int rows,
              bool flip) {
  copyRows(src, srcStride, dst, dstStride, bytes, rows, flip, 0, rows);
}

// 16-bit RGB words expanded to 8-bit components.
struct T16BitPixel {
  bool is565;
  void operator()(const Byte* p, int& r, int& g, int& b) const {
    const int w = p[0] | (p[1] << 8);
    if (is565) {
      // Components move to the top of the byte and the low bits stay zero, so 0xFFFF gives 248,
      // 252, 248 and not 255.
      r = (w >> 8) & 0xF8, g = (w >> 3) & 0xFC, b = (w << 3) & 0xF8;
    } else {
      r = (w >> 7) & 0xF8, g = (w >> 2) & 0xF8, b = (w << 3) & 0xF8;
    }
  }
};

// 2x2 blocks; an odd last column or row takes part in its block twice.
void rgb16ToPlanes(const Byte* src, TPlanarView d, int width, int height, bool bottomUp, bool is565) {
  const T16BitPixel px{is565};
  // Source rows follow each other without padding, two bytes a pixel.
  const std::ptrdiff_t stride = std::ptrdiff_t(width) * 2;
  for (int r = 0; r < height; r += 2) {
    const int rr[2] = {r, std::min(r + 1, height - 1)};
    Byte* u = d.u + (r / 2) * d.cStride;
    Byte* v = d.v + (r / 2) * d.cStride;
    for (int i = 0; i < width; i += 2) {
      const int cc[2] = {i, std::min(i + 1, width - 1)};
      int rs = 0, gs = 0, bs = 0;
      // k / 2 selects the row and k % 2 the column of the block. Where a row or column is
      // repeated, its luma is written again with the same value.
      for (int k = 0; k < 4; ++k) {
        int R, G, B;
        px(src + memoryRow(rr[k / 2], height, bottomUp) * stride + 2 * cc[k % 2], R, G, B);
        // For 248, 252, 248 the weighted sum is 55076, so the luma is 215 + 16 = 231.
        d.y[rr[k / 2] * d.yStride + cc[k % 2]] = Byte(((66 * R + 129 * G + 25 * B) >> 8) + 16);
        rs += R, gs += G, bs += B;
      }
      // Placed after the luma loop, so the column's luma is still written.
      if (i / 2 >= d.cStride) continue;  // no room for an odd column's chroma
      // The sums cover four pixels, so the shift is 10: 8 for the weights and 2 for the average.
      // The weights add up to zero, which puts grey at 128. A block with red 248 and no green or
      // blue gives U = 91 and V = 236.
      u[i / 2] = Byte(((112 * bs - 38 * rs - 74 * gs) >> 10) + 128);
      v[i / 2] = Byte(((112 * rs - 94 * gs - 18 * bs) >> 10) + 128);
    }
  }
}

// 16-bit RGB out: each row carries the low bits of every component into the next pixel.
void planesToRgb16(TPlanarView s, Byte* dest, std::ptrdiff_t stride, int width, int height, bool bottomUp,
                   bool is565) {
  const TYuvToRgbTables& t = YuvToRgbTables();
  auto carry = [](std::int32_t sum, std::int32_t& c) {
    // Adds the three low bits of the previous value, so steps lost in 5-bit output average out
    // along the row. A steady 103 gives 103, 110, 109, which is stored as 12, 13, 13. The carry is
    // taken before clamping.
    const std::int32_t v = (sum >> 13) + (c & 7);
    c = v;
    return v < 0 ? 0 : v > 255 ? 255 : v;
  };
  for (int r = 0; r < height; ++r) {
    Byte* d = dest + memoryRow(r, height, bottomUp) * stride;
    const Byte* ys = s.y + r * s.yStride;
    const Byte* us = s.u + (r / 2) * s.cStride;
    const Byte* vs = s.v + (r / 2) * s.cStride;
    // Starting from zero in each row makes rows independent of each other.
    std::int32_t cb = 0, cg = 0, cr = 0;
    for (int i = 0; i < width; ++i) {
      const std::int32_t y = t.y[ys[i]];
      // Keeps an odd last column inside the chroma row: with a stride of 5 the row holds 2
      // samples, so pixel 4 uses sample 1 instead of 2.
      const std::ptrdiff_t c = std::min<std::ptrdiff_t>(i / 2, std::max<std::ptrdiff_t>(s.cStride - 1, 0));
      const Byte u = us[c], v = vs[c];
      const std::int32_t B = carry(y + t.ub[u], cb);
      const std::int32_t G = carry(y - t.ug[u] - t.vg[v], cg);
      const std::int32_t R = carry(y + t.vr[v], cr);
      const int w = is565 ? ((R << 8) & 0xF800) | ((G << 3) & 0x07E0) | (B >> 3)
                          : ((R << 7) & 0x7C00) | ((G << 2) & 0x03E0) | (B >> 3);
      // The low byte goes first, matching the order in which T16BitPixel reads a word.
      d[2 * i] = Byte(w);
      d[2 * i + 1] = Byte(w >> 8);
    }
  }
}

}  // namespace

namespace {

// cw chroma samples a row; an odd height has a chroma row of its own for its last row.
void planarCopy(const Byte* y, const Byte* u, const Byte* v, int srcYStride, int srcCStride, Byte* dy, Byte* du,
                Byte* dv, int dstYStride, int dstCStride, int width, int height, int cw, bool flip) {
  const int ch = chromaCount(height);
  // A band is a chroma row with its two luma rows.
  RunInRowBands(ch, std::size_t(width) * height * 3 / 2, [&](int first, int end) {
    // Luma rows run at twice the chroma numbers. For an odd height this passes the end by one,
    // which copyRows cuts off.
    copyRows(y, srcYStride, dy, dstYStride, width, height, flip, 2 * first, 2 * end);
    copyRows(u, srcCStride, du, dstCStride, cw, ch, flip, first, end);
    copyRows(v, srcCStride, dv, dstCStride, cw, ch, flip, first, end);
  });
}

// Chroma samples of a row of `width` pixels that the strides hold. Chroma read one sample
// further on takes an odd width's own last sample only where its row holds one more.
int chromaColumns(int width, int srcCStride, int dstCStride, bool shifted) {
  // Width 5 needs 3 samples, fewer if either stride is shorter. When shifted with a source stride
  // of 3, only 2 remain, as the third would lie in the next row.
  const int cw = std::min({chromaCount(width), srcCStride, dstCStride});
  return shifted && width % 2 ? std::min(cw, srcCStride - 1) : cw;
}

}  // namespace

void PlanarCopy(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int srcYStride, int srcCStride,
                std::uint8_t* dy, std::uint8_t* du, std::uint8_t* dv, int dstYStride, int dstCStride, int width,
                int height, bool flip) {
  planarCopy(y, u, v, srcYStride, srcCStride, dy, du, dv, dstYStride, dstCStride, width, height,
             chromaColumns(width, srcCStride, dstCStride, false), flip);
}

// Null pointers and sizes of zero or less return without writing. The area check throws before the
// first write when the picture is too large.
void ConvertToYV12(TYV12Image* picture, int width, int height, int dstStride, const std::uint8_t* source,
                   int srcStride, std::uint32_t code) {
  if (!picture || !source || width <= 0 || height <= 0) return;
  const std::ptrdiff_t area = checkedProduct(width, height);
  const TPictureRoutines& rt = PictureRoutines();
  const TPlanarView d{picture->y_plain, picture->u_plain, picture->v_plain, dstStride, dstStride / 2};
  const bool evenSize = width % 2 == 0 && height % 2 == 0;
  // The comparison is with the full code, so a bottom-up request does not match and goes to the
  // general path.
  if (code == csYUY2 && rt.yuy2ToYV12Direct && width % 8 == 0 && dstStride % 8 == 0 && evenSize) {
    rt.yuy2ToYV12Direct({const_cast<Byte*>(source), checkedProduct(srcStride, 2)}, d, width, height);
    return;
  }
  // Without padding on either side, each plane is one block. V comes before U in this layout: for
  // 176x144, V is at 25344 and U at 31680.
  if (code == csYV12 && width == srcStride && width == dstStride && evenSize) {
    const std::ptrdiff_t chroma = std::ptrdiff_t(width >> 1) * (height >> 1);
    std::memcpy(picture->y_plain, source, size_t(area));
    std::memcpy(picture->v_plain, source + area, size_t(chroma));
    std::memcpy(picture->u_plain, source + area + chroma, size_t(chroma));
    return;
  }
  const bool bottomUp = (code & csBottomUp) != 0;
  const std::uint32_t layout = code & ~csBottomUp;
  // Planar and NV12 sources are tight: chroma rows of (width + 1) / 2 samples, (height + 1) / 2 rows.
  const int cw = chromaCount(width), ch = chromaCount(height);
  const std::ptrdiff_t chromaPlane = std::ptrdiff_t(cw) * ch;
  // Column count for the pair-based helpers, which may be one more or one less than width.
  const int w = pairWidth(width, srcStride, dstStride);
  switch (layout) {
    case csYV12:
    case csYV12Rows:
    case csI420: {
      const Byte* first = source + area;
      const Byte* second = first + chromaPlane;
      const bool uFirst = layout == csI420;
      // The tight source has chroma rows of cw bytes, while the picture uses its own strides. Only
      // the U and V positions differ between these layouts.
      PlanarCopy(source, uFirst ? first : second, uFirst ? second : first, width, cw, d.y, d.u, d.v, d.yStride,
                 d.cStride, width, height, bottomUp);
      break;
    }
    case csNV12: {
      copyRows(source, width, d.y, d.yStride, width, height, bottomUp);
      // A short chroma stride drops the last sample of an odd width instead of writing into the
      // next row.
      const int pairs = std::min<int>(cw, int(d.cStride));
      for (int r = 0; r < ch; ++r) {
        // Chroma rows take 2 * cw bytes, so width 5 gives 6 bytes, one more than its luma row.
        const Byte* s = source + area + std::ptrdiff_t(r) * 2 * cw;
        Byte* u = d.u + memoryRow(r, ch, bottomUp) * d.cStride;
        Byte* v = d.v + memoryRow(r, ch, bottomUp) * d.cStride;
        for (int i = 0; i < pairs; ++i) u[i] = s[2 * i], v[i] = s[2 * i + 1];
      }
      break;
    }
    case csYUY2:
    case csYVYU:
    case csUYVY: {
      const bool uyvy = layout == csUYVY;
      TPlanarView t = d;
      // This layout differs from YUY2 only in which chroma byte comes first, so exchanging the
      // target planes lets the same row routines serve both.
      if (layout == csYVYU) std::swap(t.u, t.v);
      packedToPlanes(source, checkedProduct(srcStride, 2), t, width, w, height, bottomUp,
                     uyvy ? rt.uyvyRows : rt.yuy2Rows, uyvy ? UYVYRowsPlain : YUY2RowsPlain, 2);
      break;
    }
    case csRGB555:
    case csRGB565:
      rgb16ToPlanes(source, d, width, height, bottomUp, layout == csRGB565);
      break;
    case csBGRA32In:
      packedToPlanes(source, checkedProduct(srcStride, 4), d, width, w, height, bottomUp, rt.bgraRows,
                     RgbRowsPlain<0, 1, 2, 4>, 4);
      break;
    case csABGR32:
      // The same function is passed twice, which makes splitColumns hand it all columns at once.
      packedToPlanes(source, checkedProduct(srcStride, 4), d, width, w, height, bottomUp, RgbRowsPlain<1, 2, 3, 4>,
                     RgbRowsPlain<1, 2, 3, 4>, 4);
      break;
    case csRGBA32:
      packedToPlanes(source, checkedProduct(srcStride, 4), d, width, w, height, bottomUp, RgbRowsPlain<2, 1, 0, 4>,
                     RgbRowsPlain<2, 1, 0, 4>, 4);
      break;
    case csBGR24DIB: {
      // Rows are padded to whole 32-bit words: 5 pixels are 120 bits, rounded to 128, which is 16
      // bytes.
      const std::ptrdiff_t stride = ((checkedProduct(srcStride, 24) + 31) & ~std::ptrdiff_t(31)) / 8;
      packedToPlanes(source, stride, d, width, w, height, bottomUp, RgbRowsPlain<0, 1, 2, 3>,
                     RgbRowsPlain<0, 1, 2, 3>, 3);
      break;
    }
    // An unknown layout leaves the picture as it was.
    default:
      break;
  }
}

// Computes pointers into a buffer the caller owns, always in the order Y, U, V whatever the order
// in memory. For stride 8 and height 5, the chroma planes start at 40 and 52, with 3 rows of 4
// bytes each.
void PlanarBufferPlanes(std::uint8_t* dest, int dstStride, int height, std::uint32_t layout, std::uint8_t* planes[3],
                        int strides[3]) {
  const std::ptrdiff_t area = checkedProduct(dstStride, height);
  const std::ptrdiff_t chroma = std::ptrdiff_t(chromaCount(height)) * (dstStride / 2);
  std::uint8_t* second = dest + area;
  std::uint8_t* third = second + chroma;
  // Every layout other than csI420 is treated as having V first.
  const bool uFirst = (layout & ~csBottomUp) == csI420;
  planes[0] = dest;
  planes[1] = uFirst ? second : third;
  planes[2] = uFirst ? third : second;
  strides[0] = dstStride;
  strides[1] = strides[2] = dstStride / 2;
}

void ConvertFromYV12(const TYV12Image* picture, bool chromaShift, int width, int height, int srcStride,
                     std::uint8_t* dest, int dstStride, std::uint32_t code, int) {
  if (!picture || !dest || width <= 0 || height <= 0) return;
  // Called only for its exception, with the larger stride, before any row is written.
  checkedProduct(std::max(dstStride, srcStride), height);
  const TPictureRoutines& rt = PictureRoutines();
  TPlanarView s{picture->y_plain, picture->u_plain, picture->v_plain, srcStride, srcStride / 2};
  const bool evenSize = width % 2 == 0 && height % 2 == 0;
  if (code == csYUY2 && rt.yv12ToYUY2Direct && dstStride % 8 == 0 && srcStride % 8 == 0 && evenSize) {
    const std::ptrdiff_t packed = checkedProduct(dstStride, 2);
    // Bands count row pairs, so the row limits passed on are doubled and always even.
    RunInRowBands(height / 2, std::size_t(packed) * height, [&](int first, int end) {
      rt.yv12ToYUY2Direct(s, {dest, packed}, width, height, 2 * first, 2 * end, {});
    });
    return;
  }
  const bool bottomUp = (code & csBottomUp) != 0;
  const std::uint32_t layout = code & ~csBottomUp;
  const int w = pairWidth(width, srcStride, dstStride);
  switch (layout) {
    case csYV12:
    case csI420:
    case csNV12: {
      if (chromaShift) {
        // Moves the start of the chroma planes by one sample. chromaColumns must be told of this,
        // so that an odd width does not read past its row.
        s.u += 1;
        s.v += 1;
      }
      const std::ptrdiff_t area = checkedProduct(dstStride, height);
      if (layout == csNV12) {
        copyRows(s.y, s.yStride, dest, dstStride, width, height, bottomUp);
        const int ch = chromaCount(height), pairs = chromaColumns(width, int(s.cStride), dstStride / 2, chromaShift);
        for (int r = 0; r < ch; ++r) {
          // The interleaved chroma rows use the full luma stride, since each holds U and V
          // together.
          Byte* d = dest + area + memoryRow(r, ch, bottomUp) * dstStride;
          const Byte* u = s.u + r * s.cStride;
          const Byte* v = s.v + r * s.cStride;
          for (int i = 0; i < pairs; ++i) d[2 * i] = u[i], d[2 * i + 1] = v[i];
        }
        break;
      }
      Byte* planes[3];
      int strides[3];
      // Fills the plane pointers in Y, U, V order, so one copy call serves both planar layouts.
      PlanarBufferPlanes(dest, dstStride, height, layout, planes, strides);
      planarCopy(s.y, s.u, s.v, srcStride, srcStride / 2, planes[0], planes[1], planes[2], dstStride, dstStride / 2,
                 width, height, chromaColumns(width, srcStride / 2, dstStride / 2, chromaShift), bottomUp);
      break;
    }
    case csYUY2:
    case csYVYU:
      // Exchanging the source planes is enough to reverse the chroma order in the packed output.
      if (layout == csYVYU) std::swap(s.u, s.v);
      planesToPacked(s, dest, checkedProduct(dstStride, 2), width, w, height, bottomUp, rt.toYUY2, YV12ToYUY2Plain, 2);
      break;
    case csUYVY:
      planesToPacked(s, dest, checkedProduct(dstStride, 2), width, w, height, bottomUp, rt.toUYVY, YV12ToUYVYPlain, 2);
      break;
    case csRGB555:
    case csRGB565:
      // Gets the true width instead of w, because this helper handles an odd last column itself.
      planesToRgb16(s, dest, checkedProduct(dstStride, 2), width, height, bottomUp, layout == csRGB565);
      break;
    case csBGR24:
      // Rows here are exactly 3 bytes a pixel with no rounding, unlike the csBGR24DIB input above.
      planesToPacked(s, dest, checkedProduct(dstStride, 3), width, w, height, bottomUp, rt.toBGR24,
                     YV12ToRgbPlain<0, 1, 2, -1, 3>, 3);
      break;
    case csBGRA32:
      planesToPacked(s, dest, checkedProduct(dstStride, 4), width, w, height, bottomUp, rt.toBGRA32,
                     YV12ToRgbPlain<0, 1, 2, 3, 4>, 4);
      break;
    case csABGR32:
      planesToPacked(s, dest, checkedProduct(dstStride, 4), width, w, height, bottomUp, YV12ToRgbPlain<1, 2, 3, 0, 4>,
                     YV12ToRgbPlain<1, 2, 3, 0, 4>, 4);
      break;
    case csRGBA32:
      planesToPacked(s, dest, checkedProduct(dstStride, 4), width, w, height, bottomUp, YV12ToRgbPlain<2, 1, 0, 3, 4>,
                     YV12ToRgbPlain<2, 1, 0, 3, 4>, 4);
      break;
    default:
      break;
  }
}
