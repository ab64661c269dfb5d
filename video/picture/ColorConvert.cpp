#include "video/picture/ColorConvert.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include "foundation/bands/RowBands.h"
#include "video/picture/ColorRows.h"
#include "video/picture/PictureUnit.h"

namespace {

using Byte = std::uint8_t;

std::ptrdiff_t checkedProduct(std::int64_t a, std::int64_t b) {
  const std::int64_t p = a * b;
  if (p > INT32_MAX || p < INT32_MIN) throw std::overflow_error("picture size");
  return std::ptrdiff_t(p);
}

// An odd width runs as the next even one when both strides leave room for it.
int pairWidth(int width, int strideA, int strideB) {
  const int up = (width + 1) & ~1;
  return up <= strideA && up <= strideB ? up : width & ~1;
}

inline int memoryRow(int r, int rows, bool bottomUp) { return bottomUp ? rows - 1 - r : r; }

// The SIMD member takes the whole rows, or only their whole 16-pixel groups when the packed
// stride is too short for its over-run; the plain member takes what is left.
struct TSplit {
  int simdCols, plainCols;
};
TSplit splitColumns(int width, std::ptrdiff_t packedStride, int bpp, bool distinct) {
  if (distinct && packedStride < std::ptrdiff_t((width + 15) & ~15) * bpp) return {width & ~15, width - (width & ~15)};
  return {width, 0};
}

void packedToPlanes(const Byte* packed, std::ptrdiff_t stride, TPlanarView d, int width, int height, bool bottomUp,
                    TPackedToYV12Rows simd, TPackedToYV12Rows plain, int bpp) {
  const TSplit cols = splitColumns(width, stride, bpp, simd != plain);
  for (int r = 0; r + 1 < height; r += 2) {
    const Byte* s0 = packed + memoryRow(r, height, bottomUp) * stride;
    const Byte* s1 = packed + memoryRow(r + 1, height, bottomUp) * stride;
    Byte* y0 = d.y + r * d.yStride;
    Byte* y1 = y0 + d.yStride;
    Byte* u = d.u + (r / 2) * d.cStride;
    Byte* v = d.v + (r / 2) * d.cStride;
    if (cols.simdCols) simd(s0, s1, y0, y1, u, v, cols.simdCols);
    if (cols.plainCols) {
      const int c = cols.simdCols;
      plain(s0 + c * bpp, s1 + c * bpp, y0 + c, y1 + c, u + c / 2, v + c / 2, cols.plainCols);
    }
  }
}

void planesToPacked(TPlanarView s, Byte* packed, std::ptrdiff_t stride, int width, int height, bool bottomUp,
                    TYV12ToPackedRows simd, TYV12ToPackedRows plain, int bpp) {
  const TSplit cols = splitColumns(width, stride, bpp, simd != plain);
  RunInRowBands(height / 2, std::size_t(stride) * height, [&](int firstPair, int endPair) {
    for (int r = 2 * firstPair; r < 2 * endPair; r += 2) {
      Byte* d0 = packed + memoryRow(r, height, bottomUp) * stride;
      Byte* d1 = packed + memoryRow(r + 1, height, bottomUp) * stride;
      const Byte* y0 = s.y + r * s.yStride;
      const Byte* y1 = y0 + s.yStride;
      const Byte* u = s.u + (r / 2) * s.cStride;
      const Byte* v = s.v + (r / 2) * s.cStride;
      if (cols.simdCols) simd(y0, y1, u, v, d0, d1, cols.simdCols);
      if (cols.plainCols) {
        const int c = cols.simdCols;
        plain(y0 + c, y1 + c, u + c / 2, v + c / 2, d0 + c * bpp, d1 + c * bpp, cols.plainCols);
      }
    }
  });
}

// Rows [first, end) of a plane of `rows` rows.
void copyRows(const Byte* src, std::ptrdiff_t srcStride, Byte* dst, std::ptrdiff_t dstStride, int bytes, int rows,
              bool flip, int first, int end) {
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
      r = (w >> 8) & 0xF8, g = (w >> 3) & 0xFC, b = (w << 3) & 0xF8;
    } else {
      r = (w >> 7) & 0xF8, g = (w >> 2) & 0xF8, b = (w << 3) & 0xF8;
    }
  }
};

void rgb16ToPlanes(const Byte* src, TPlanarView d, int width, int height, bool bottomUp, bool is565) {
  const T16BitPixel px{is565};
  const std::ptrdiff_t stride = std::ptrdiff_t(width) * 2;
  const int w = width & ~1;
  for (int r = 0; r + 1 < height; r += 2) {
    const Byte* rows[2] = {src + memoryRow(r, height, bottomUp) * stride,
                           src + memoryRow(r + 1, height, bottomUp) * stride};
    Byte* ys[2] = {d.y + r * d.yStride, d.y + (r + 1) * d.yStride};
    Byte* u = d.u + (r / 2) * d.cStride;
    Byte* v = d.v + (r / 2) * d.cStride;
    for (int i = 0; i < w; i += 2) {
      int rs = 0, gs = 0, bs = 0;
      for (int k = 0; k < 4; ++k) {
        int R, G, B;
        px(rows[k / 2] + 2 * (i + k % 2), R, G, B);
        ys[k / 2][i + k % 2] = Byte(((66 * R + 129 * G + 25 * B) >> 8) + 16);
        rs += R, gs += G, bs += B;
      }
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
    const std::int32_t v = (sum >> 13) + (c & 7);
    c = v;
    return v < 0 ? 0 : v > 255 ? 255 : v;
  };
  for (int r = 0; r < (height & ~1); ++r) {
    Byte* d = dest + memoryRow(r, height & ~1, bottomUp) * stride;
    const Byte* ys = s.y + r * s.yStride;
    const Byte* us = s.u + (r / 2) * s.cStride;
    const Byte* vs = s.v + (r / 2) * s.cStride;
    std::int32_t cb = 0, cg = 0, cr = 0;
    for (int i = 0; i < (width & ~1); ++i) {
      const std::int32_t y = t.y[ys[i]];
      const Byte u = us[i / 2], v = vs[i / 2];
      const std::int32_t B = carry(y + t.ub[u], cb);
      const std::int32_t G = carry(y - t.ug[u] - t.vg[v], cg);
      const std::int32_t R = carry(y + t.vr[v], cr);
      const int w = is565 ? ((R << 8) & 0xF800) | ((G << 3) & 0x07E0) | (B >> 3)
                          : ((R << 7) & 0x7C00) | ((G << 2) & 0x03E0) | (B >> 3);
      d[2 * i] = Byte(w);
      d[2 * i + 1] = Byte(w >> 8);
    }
  }
}

}  // namespace

void PlanarCopy(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int srcYStride, int srcCStride,
                std::uint8_t* dy, std::uint8_t* du, std::uint8_t* dv, int dstYStride, int dstCStride, int width,
                int height, bool flip) {
  // A band is a chroma row with its two luma rows.
  RunInRowBands((height + 1) / 2, std::size_t(width) * height * 3 / 2, [&](int first, int end) {
    copyRows(y, srcYStride, dy, dstYStride, width, height, flip, 2 * first, 2 * end);
    copyRows(u, srcCStride, du, dstCStride, width / 2, height / 2, flip, first, end);
    copyRows(v, srcCStride, dv, dstCStride, width / 2, height / 2, flip, first, end);
  });
}

void ConvertToYV12(TYV12Image* picture, int width, int height, int dstStride, const std::uint8_t* source,
                   int srcStride, std::uint32_t code) {
  if (!picture || !source || width <= 0 || height <= 0) return;
  const std::ptrdiff_t area = checkedProduct(width, height);
  const TPictureRoutines& rt = PictureRoutines();
  const TPlanarView d{picture->y_plain, picture->u_plain, picture->v_plain, dstStride, dstStride / 2};
  if (code == csYUY2 && rt.yuy2ToYV12Direct && width % 8 == 0 && dstStride % 8 == 0) {
    rt.yuy2ToYV12Direct({const_cast<Byte*>(source), checkedProduct(srcStride, 2)}, d, width, height);
    return;
  }
  if (code == csYV12 && width == srcStride && width == dstStride) {
    const std::ptrdiff_t chroma = std::ptrdiff_t(width >> 1) * (height >> 1);
    std::memcpy(picture->y_plain, source, size_t(area));
    std::memcpy(picture->v_plain, source + area, size_t(chroma));
    std::memcpy(picture->u_plain, source + area + chroma, size_t(chroma));
    return;
  }
  const bool bottomUp = (code & csBottomUp) != 0;
  const std::uint32_t layout = code & ~csBottomUp;
  const std::ptrdiff_t chromaPlane = std::ptrdiff_t(width / 2) * (height / 2);
  const int w = pairWidth(width, srcStride, dstStride);
  switch (layout) {
    case csYV12:
    case csYV12Rows:
    case csI420: {
      const Byte* first = source + area;
      const Byte* second = first + chromaPlane;
      const bool uFirst = layout == csI420;
      PlanarCopy(source, uFirst ? first : second, uFirst ? second : first, width, width / 2, d.y, d.u, d.v,
                 d.yStride, d.cStride, width, height, bottomUp);
      break;
    }
    case csNV12: {
      copyRows(source, width, d.y, d.yStride, width, height, bottomUp);
      for (int r = 0; r < height / 2; ++r) {
        const Byte* s = source + area + std::ptrdiff_t(r) * width;
        Byte* u = d.u + memoryRow(r, height / 2, bottomUp) * d.cStride;
        Byte* v = d.v + memoryRow(r, height / 2, bottomUp) * d.cStride;
        for (int i = 0; i < width / 2; ++i) u[i] = s[2 * i], v[i] = s[2 * i + 1];
      }
      break;
    }
    case csYUY2:
    case csYVYU:
    case csUYVY: {
      const bool uyvy = layout == csUYVY;
      TPlanarView t = d;
      if (layout == csYVYU) std::swap(t.u, t.v);
      packedToPlanes(source, checkedProduct(srcStride, 2), t, w, height, bottomUp, uyvy ? rt.uyvyRows : rt.yuy2Rows,
                     uyvy ? UYVYRowsPlain : YUY2RowsPlain, 2);
      break;
    }
    case csRGB555:
    case csRGB565:
      rgb16ToPlanes(source, d, width, height, bottomUp, layout == csRGB565);
      break;
    case csBGRA32In:
      packedToPlanes(source, checkedProduct(srcStride, 4), d, w, height, bottomUp, rt.bgraRows,
                     RgbRowsPlain<0, 1, 2, 4>, 4);
      break;
    case csABGR32:
      packedToPlanes(source, checkedProduct(srcStride, 4), d, w, height, bottomUp, RgbRowsPlain<1, 2, 3, 4>,
                     RgbRowsPlain<1, 2, 3, 4>, 4);
      break;
    case csRGBA32:
      packedToPlanes(source, checkedProduct(srcStride, 4), d, w, height, bottomUp, RgbRowsPlain<2, 1, 0, 4>,
                     RgbRowsPlain<2, 1, 0, 4>, 4);
      break;
    case csBGR24DIB: {
      const std::ptrdiff_t stride = ((checkedProduct(srcStride, 24) + 31) & ~std::ptrdiff_t(31)) / 8;
      packedToPlanes(source, stride, d, w, height, bottomUp, RgbRowsPlain<0, 1, 2, 3>, RgbRowsPlain<0, 1, 2, 3>, 3);
      break;
    }
    default:
      break;
  }
}

void PlanarBufferPlanes(std::uint8_t* dest, int dstStride, int height, std::uint32_t layout, std::uint8_t* planes[3],
                        int strides[3]) {
  const std::ptrdiff_t area = checkedProduct(dstStride, height);
  const std::ptrdiff_t chroma = std::ptrdiff_t(height / 2) * (dstStride / 2);
  std::uint8_t* second = dest + area;
  std::uint8_t* third = second + chroma;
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
  checkedProduct(std::max(dstStride, srcStride), height);
  const TPictureRoutines& rt = PictureRoutines();
  TPlanarView s{picture->y_plain, picture->u_plain, picture->v_plain, srcStride, srcStride / 2};
  if (code == csYUY2 && rt.yv12ToYUY2Direct && dstStride % 8 == 0 && srcStride % 8 == 0) {
    const std::ptrdiff_t packed = checkedProduct(dstStride, 2);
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
        s.u += 1;
        s.v += 1;
      }
      const std::ptrdiff_t area = checkedProduct(dstStride, height);
      if (layout == csNV12) {
        copyRows(s.y, s.yStride, dest, dstStride, width, height, bottomUp);
        for (int r = 0; r < height / 2; ++r) {
          Byte* d = dest + area + memoryRow(r, height / 2, bottomUp) * dstStride;
          const Byte* u = s.u + r * s.cStride;
          const Byte* v = s.v + r * s.cStride;
          for (int i = 0; i < width / 2; ++i) d[2 * i] = u[i], d[2 * i + 1] = v[i];
        }
        break;
      }
      Byte* planes[3];
      int strides[3];
      PlanarBufferPlanes(dest, dstStride, height, layout, planes, strides);
      PlanarCopy(s.y, s.u, s.v, srcStride, srcStride / 2, planes[0], planes[1], planes[2], dstStride, dstStride / 2,
                 width, height, bottomUp);
      break;
    }
    case csYUY2:
    case csYVYU:
      if (layout == csYVYU) std::swap(s.u, s.v);
      planesToPacked(s, dest, checkedProduct(dstStride, 2), w, height, bottomUp, rt.toYUY2, YV12ToYUY2Plain, 2);
      break;
    case csUYVY:
      planesToPacked(s, dest, checkedProduct(dstStride, 2), w, height, bottomUp, rt.toUYVY, YV12ToUYVYPlain, 2);
      break;
    case csRGB555:
    case csRGB565:
      planesToRgb16(s, dest, checkedProduct(dstStride, 2), width, height, bottomUp, layout == csRGB565);
      break;
    case csBGR24:
      planesToPacked(s, dest, checkedProduct(dstStride, 3), w, height, bottomUp, rt.toBGR24,
                     YV12ToRgbPlain<0, 1, 2, -1, 3>, 3);
      break;
    case csBGRA32:
      planesToPacked(s, dest, checkedProduct(dstStride, 4), w, height, bottomUp, rt.toBGRA32,
                     YV12ToRgbPlain<0, 1, 2, 3, 4>, 4);
      break;
    case csABGR32:
      planesToPacked(s, dest, checkedProduct(dstStride, 4), w, height, bottomUp, YV12ToRgbPlain<1, 2, 3, 0, 4>,
                     YV12ToRgbPlain<1, 2, 3, 0, 4>, 4);
      break;
    case csRGBA32:
      planesToPacked(s, dest, checkedProduct(dstStride, 4), w, height, bottomUp, YV12ToRgbPlain<2, 1, 0, 3, 4>,
                     YV12ToRgbPlain<2, 1, 0, 3, 4>, 4);
      break;
    default:
      break;
  }
}
