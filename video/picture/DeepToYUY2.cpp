#include "video/picture/DeepToYUY2.h"

#include <algorithm>
#include <cstddef>
#include <vector>
#include "foundation/bands/RowBands.h"
#include "video/picture/PictureUnit.h"

namespace {

// Chroma rows per strip: 32 rows of a 4K picture, with the chroma row on each side that the
// strip's edge rows mix with, about 200 KB of 8-bit planes.
constexpr int kStrip = 16;

}  // namespace

bool ReduceDeepIntoYUY2(const TDeepPlanes& from, const TDeepExtent& e, int stride, int width, int height,
                        std::uint8_t* dest, int dstStride) {
  const TPictureRoutines& rt = PictureRoutines();
  if (!rt.yv12ToYUY2Direct || !dest || dstStride % 8 != 0 || stride % 8 != 0 || stride < e.Width || width <= 0 ||
      height <= 0 || width % 2 || height % 2 || width > e.Width || height > e.Height || e.ChromaWidth > stride / 2 || from.Bits <= 8 ||
      from.Bits > 16)
    return false;
  const int chromaRows = std::min(e.ChromaHeight, (e.Height + 1) / 2);
  const int strips = (height / 2 + kStrip - 1) / kStrip;
  // The picture goes to the renderer: its rows are not read here again.
  const TPackedView d{dest, std::ptrdiff_t(dstStride) * 2, true};
  RunInRowBands(strips, std::size_t(e.Width) * std::size_t(e.Height) * 3 / 2, [&](int first, int end) {
    // Kept per thread: a window this large would be mapped and faulted in afresh for every picture.
    thread_local std::vector<std::uint8_t> window;
    const int cstride = stride / 2;
    const std::size_t lumaBytes = std::size_t(stride) * 2 * kStrip, chromaBytes = std::size_t(cstride) * (kStrip + 2);
    if (window.size() < lumaBytes + 2 * chromaBytes) window.resize(lumaBytes + 2 * chromaBytes);
    std::uint8_t* const y = window.data();
    std::uint8_t* const u = y + lumaBytes;
    std::uint8_t* const v = u + chromaBytes;
    auto row = [&](int plane, int r, std::uint8_t* to, int n) {
      ReduceDeepRow(from.Data[plane] + std::ptrdiff_t(r) * from.Stride[plane], to, n, from.Bits);
    };
    for (int k = first; k < end; ++k) {
      const int top = 2 * k * kStrip, bottom = std::min(height, 2 * (k + 1) * kStrip);
      const int cTop = std::max(0, k * kStrip - 1), cEnd = std::min(chromaRows, (k + 1) * kStrip + 1);
      for (int r = top; r < bottom; ++r) row(0, r, y + std::ptrdiff_t(r - top) * stride, e.Width);
      for (int c = cTop; c < cEnd; ++c) {
        row(1, c, u + std::ptrdiff_t(c - cTop) * cstride, e.ChromaWidth);
        row(2, c, v + std::ptrdiff_t(c - cTop) * cstride, e.ChromaWidth);
      }
      rt.yv12ToYUY2Direct(TPlanarView{y, u, v, stride, cstride}, d, width, height, top, bottom,
                          TPlanesOrigin{top, cTop});
    }
  });
  return true;
}
