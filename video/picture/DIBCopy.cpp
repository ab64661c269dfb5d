/*
 * Pixel loops over pairs of bitmaps that trim the rectangle to the source once, then test the
 * destination bounds row by row and column by column.
 */
#include "video/picture/DIBCopy.h"

#include <algorithm>

void SizeDIB(std::unique_ptr<TFastDIB>& dib, int w, int h) {
  if (!dib) dib = std::make_unique<TFastDIB>();
  if (dib->Width() != w || dib->Height() != h) dib->SetSize(w, h);
}

void FillDIB(TFastDIB& dib, std::uint32_t pixel) {
  if (dib.PBits()) std::fill(dib.PBits(), dib.PBits() + std::size_t(dib.Width()) * std::size_t(dib.Height()), pixel);
}

void CopyDIBRect(const TFastDIB& src, int sx, int sy, int w, int h, TFastDIB& dst, int dx, int dy, std::int64_t key) {
  if (src.Empty() || dst.Empty() || sx < 0 || sy < 0) return;
  // The width left of the source origin caps w; an origin past the right edge makes it negative
  // and the loops never run.
  w = std::min(w, src.Width() - sx);
  h = std::min(h, src.Height() - sy);
  // A negative dy skips the rows above dst: with dy -3, y starts at 3 and lands on row 0.
  for (int y = std::max(0, -dy); y < h && dy + y < dst.Height(); ++y) {
    const std::uint32_t* s = src.GetScanLineReadOnly(sy + y) + sx;
    std::uint32_t* d = dst.GetScanLine(dy + y);
    for (int x = std::max(0, -dx); x < w && dx + x < dst.Width(); ++x)
      if (key < 0 || (s[x] & 0xFFFFFF) != std::uint32_t(key)) d[dx + x] = s[x];
  }
}

void StretchDIBRect(const TFastDIB& src, int sx, int sy, int sw, int sh, TFastDIB& dst, int dx, int dy, int dw, int dh) {
  if (src.Empty() || dst.Empty() || sx < 0 || sy < 0 || dw <= 0 || dh <= 0) return;
  sw = std::min(sw, src.Width() - sx);
  sh = std::min(sh, src.Height() - sy);
  if (sw <= 0 || sh <= 0) return;
  for (int y = std::max(0, -dy); y < dh && dy + y < dst.Height(); ++y) {
    // Since y stays below dh, the quotient stays below sh: sh 2 over dh 4 reads rows 0, 0, 1, 1.
    const std::uint32_t* s = src.GetScanLineReadOnly(sy + int(std::int64_t(y) * sh / dh)) + sx;
    std::uint32_t* d = dst.GetScanLine(dy + y);
    for (int x = std::max(0, -dx); x < dw && dx + x < dst.Width(); ++x) d[dx + x] = s[std::int64_t(x) * sw / dw];
  }
}
