// Device contexts on bitmaps in memory, fills, paths, and the mixing every drawing call ends in.
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <utility>
#include <vector>
#include <cmath>
#include "platform/gfx/GdiDC.h"
#include "platform/gfx/MaskOps.h"
#include "platform/gfx/PathRaster.h"

// Refuses a stride shorter than a row of 4-byte pixels (100 pixels need 400), which also rules out
// negative, bottom-up strides. The drawing calls rely on these checks and don't repeat them.
HDC CreateBitmapDC(void* bits, int width, int height, int stride) {
  if (!bits || width <= 0 || height <= 0 || stride < width * 4) return nullptr;
  auto* dc = new HDC__;
  dc->Bits = static_cast<std::uint8_t*>(bits);
  dc->Width = width;
  dc->Height = height;
  dc->Stride = stride;
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (!dc) return FALSE;
  delete dc;
  return TRUE;
}

void SetDCBrush(HDC dc, bool solid, COLORREF colour) {
  if (!dc) return;
  dc->BrushSolid = solid;
  dc->BrushColour = colour & 0xFFFFFF;
}

// The width is at least 1, so a pen of width 0 still draws a line.
void SetDCPen(HDC dc, bool solid, COLORREF colour, int width) {
  if (!dc) return;
  dc->PenSolid = solid;
  dc->PenColour = colour & 0xFFFFFF;
  dc->PenWidth = std::max(1, width);
}

// There is no clip region: the box is the whole bitmap, or empty for a null DC.
RECT GetClipBox(HDC dc) { return dc ? RECT{0, 0, dc->Width, dc->Height} : RECT{0, 0, 0, 0}; }

// Rasterises the path into a mask covering just its bounds, grown by margin and cut to the bitmap.
// An empty path or one wholly outside gives a null mask, which MixCoverage skips.
TCoverage PathCoverage(const HDC__& dc, const QPainterPath& path, bool antialiased, int margin) {
  TCoverage c;
  if (path.isEmpty()) return c;
  const QRectF bounds = path.boundingRect().adjusted(-margin, -margin, margin, margin);
  const int left = std::max(0, int(std::floor(bounds.left())));
  const int top = std::max(0, int(std::floor(bounds.top())));
  // Rounding outwards keeps partly covered pixels: bounds from 2.3 to 5.1 give columns 2 to 5,
  // with right = 6 exclusive.
  const int right = std::min(dc.Width, int(std::ceil(bounds.right())));
  const int bottom = std::min(dc.Height, int(std::ceil(bounds.bottom())));
  if (right <= left || bottom <= top) return c;
  c.At = QPoint(left, top);
  if (antialiased) {
    c.Mask = PathCoverageAlpha8(path, QRect(left, top, right - left, bottom - top));
    return c;
  }
  c.Mask = QImage(right - left, bottom - top, QImage::Format_Alpha8);
  c.Mask.fill(0);
  QPainter p(&c.Mask);
  p.setRenderHint(QPainter::Antialiasing, antialiased);
  // The mask's origin is the clipped corner, so the path moves by the same amount that At records.
  p.translate(-left, -top);
  p.fillPath(path, Qt::black);
  return c;
}

// Does no clipping of its own: the mask at At must lie inside the bitmap, as PathCoverage ensures.
void MixCoverage(HDC__& dc, const TCoverage& coverage, COLORREF colour, double opacity) {
  if (coverage.Mask.isNull()) return;
  // Opacity becomes 0 to 256, so full opacity leaves the mask unscaled. At 0.5, k is 128 and a
  // mask value of 255 becomes 255 * 128 >> 8 = 127.
  const int k = std::clamp(int(std::lround(opacity * 256)), 0, 256);
  if (k == 0) return;
  // A COLORREF has red in its lowest byte.
  const int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
  const int w = coverage.Mask.width();
  std::vector<std::uint8_t> alpha(std::size_t(std::max(w, 0)));
  for (int y = 0; y < coverage.Mask.height(); ++y) {
    const std::uint8_t* m = coverage.Mask.constScanLine(y);
    std::uint8_t* row = dc.Bits + std::size_t(coverage.At.y() + y) * std::size_t(dc.Stride) + std::size_t(coverage.At.x()) * 4;
    const std::uint8_t* a = m;
    if (k < 256) {
      for (int x = 0; x < w; ++x) alpha[std::size_t(x)] = std::uint8_t((m[x] * k) >> 8);
      a = alpha.data();
    }
    MixSolidRow(row, a, w, 4, r, g, b, TMixAlpha::Clear);
  }
}

BOOL FillSolidRect(HDC dc, const RECT& rect, COLORREF colour) {
  if (!dc) return FALSE;
  const int left = std::max<int>(0, rect.left), top = std::max<int>(0, rect.top);
  const int right = std::min<int>(dc->Width, rect.right), bottom = std::min<int>(dc->Height, rect.bottom);
  const std::uint32_t pixel = SwapRedBlue(colour);
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(dc->Bits + std::size_t(y) * std::size_t(dc->Stride));
    // The max makes the range empty when the rectangle is inverted or lies beside the bitmap; the
    // call still returns TRUE.
    std::fill(row + left, row + std::max(left, right), pixel);
  }
  return TRUE;
}

int SetStretchBltMode(HDC dc, int mode) {
  if (!dc) return 0;
  // Hands back the previous mode; StretchBlt doesn't consult it.
  return std::exchange(dc->StretchMode, mode);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop) {
  // Negative sizes, which mirror the picture in Windows, are refused.
  if (!dest || !src || rop != SRCCOPY || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
  const int left = std::max(0, x), top = std::max(0, y);
  const int right = std::min(dest->Width, x + width), bottom = std::min(dest->Height, y + height);
  // Returning here keeps the size of columns from going negative; an empty row range just skips
  // the loop below.
  if (right <= left) return TRUE;
  // The source column of every destination column, worked out once.
  std::vector<int> columns(std::size_t(right - left));
  // Measured from x, not from the clipped left, so clipping doesn't shift the picture. Stretching
  // 100 columns to 300, offset 299 reads 299 * 100 / 300 = 99. The 64-bit product avoids overflow.
  for (int dx = left; dx < right; ++dx) columns[std::size_t(dx - left)] = srcX + int(std::int64_t(dx - x) * srcWidth / width);
  for (int dy = top; dy < bottom; ++dy) {
    const int sy = srcY + int(std::int64_t(dy - y) * srcHeight / height);
    // Destination pixels whose source falls outside the bitmap keep their old content.
    if (sy < 0 || sy >= src->Height) continue;
    const auto* from = reinterpret_cast<const std::uint32_t*>(src->Bits + std::size_t(sy) * std::size_t(src->Stride));
    auto* to = reinterpret_cast<std::uint32_t*>(dest->Bits + std::size_t(dy) * std::size_t(dest->Stride));
    for (int dx = left; dx < right; ++dx) {
      const int sx = columns[std::size_t(dx - left)];
      if (sx >= 0 && sx < src->Width) to[dx] = from[sx];
    }
  }
  return TRUE;
}

BOOL BeginPath(HDC dc) {
  if (!dc) return FALSE;
  dc->Path = QPainterPath();
  // Winding fill keeps overlapping outlines solid, where Qt's default odd-even rule would punch
  // holes.
  dc->Path.setFillRule(Qt::WindingFill);
  dc->InPath = true;
  return TRUE;
}

BOOL EndPath(HDC dc) {
  if (!dc || !dc->InPath) return FALSE;
  // The path stays in the DC for GetPath or one drawing call.
  dc->InPath = false;
  return TRUE;
}

BOOL AbortPath(HDC dc) {
  if (!dc) return FALSE;
  dc->InPath = false;
  dc->Path = QPainterPath();
  return TRUE;
}

BOOL CloseFigure(HDC dc) {
  if (!dc || !dc->InPath) return FALSE;
  // Qt adds a line back to the figure's start if needed; GetPath recognises closed figures by that
  // end point.
  dc->Path.closeSubpath();
  return TRUE;
}

int GetPath(HDC dc, POINT* points, BYTE* types, int size) {
  // The path can be read only after EndPath; -1 reports failure, since 0 is a valid count.
  if (!dc || dc->InPath) return -1;
  const QPainterPath& path = dc->Path;
  const int count = path.elementCount();
  if (size == 0) return count;
  if (size < count || !points || !types) return -1;
  int figureStart = 0;
  for (int i = 0; i < count; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    points[i] = POINT{LONG(std::lround(e.x)), LONG(std::lround(e.y))};
    switch (e.type) {
      case QPainterPath::MoveToElement:
        types[i] = PT_MOVETO;
        figureStart = i;
        break;
      case QPainterPath::LineToElement: types[i] = PT_LINETO; break;
      // Qt stores a cubic curve as three elements, matching GDI's three PT_BEZIERTO points.
      default: types[i] = PT_BEZIERTO; break;
    }
    // A figure that ends on its start point is a closed one.
    const bool figureEnds = i + 1 == count || path.elementAt(i + 1).type == QPainterPath::MoveToElement;
    // Compares the rounded points, and i > figureStart keeps a lone move from counting as closed.
    // For (10,10), (20,10), (20,20), (10,10) the last type is PT_LINETO | PT_CLOSEFIGURE = 3.
    if (figureEnds && i > figureStart && points[i].x == points[figureStart].x && points[i].y == points[figureStart].y)
      types[i] |= PT_CLOSEFIGURE;
  }
  return count;
}

namespace {
// GDI strokes a path with a geometric pen: round ends and joins, not antialiased.
QPainterPath penOutline(const HDC__& dc) {
  QPainterPathStroker stroker;
  stroker.setWidth(dc.PenWidth);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  QPainterPath outline = stroker.createStroke(dc.Path);
  // The outline overlaps itself at joins and crossings, and winding fill keeps those parts inked.
  outline.setFillRule(Qt::WindingFill);
  return outline;
}

// Fills before stroking, so the pen's inner half lies over the fill's edge. The path is used up
// even when brush or pen is clear, so drawing it again needs a new bracket.
BOOL drawPath(HDC dc, bool fill, bool stroke) {
  if (!dc || dc->InPath) return FALSE;
  if (fill && dc->BrushSolid) MixCoverage(*dc, PathCoverage(*dc, dc->Path, false), dc->BrushColour);
  if (stroke && dc->PenSolid) MixCoverage(*dc, PathCoverage(*dc, penOutline(*dc), false), dc->PenColour);
  dc->Path = QPainterPath();
  return TRUE;
}
}  // namespace

// All three fail while a bracket is open; with an empty path they succeed and draw nothing.
BOOL StrokeAndFillPath(HDC dc) { return drawPath(dc, true, true); }
BOOL StrokePath(HDC dc) { return drawPath(dc, false, true); }
BOOL FillPath(HDC dc) { return drawPath(dc, true, false); }
