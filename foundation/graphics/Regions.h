#pragma once
// Window regions from skin pictures: every pixel that differs from a key colour belongs to the region.
#include "foundation/graphics/FastDIB.h"
#include "platform/win32/WinTypes.h"
#include <QImage>
#include <QRegion>
#include <memory>
#include <vector>

// A region as the system builds it from region data: its rectangles, unmerged, in scan order.
class TRegion {
 public:
  explicit TRegion(std::vector<RECT> rects) : FRects(std::move(rects)) {}
  const std::vector<RECT>& Rects() const { return FRects; }
  bool IsEmpty() const { return FRects.empty(); }
  QRegion ToQRegion() const;

 private:
  std::vector<RECT> FRects;
};
using HRGN = std::unique_ptr<TRegion>;

// Region data: a 32-byte header (size 32, type 1, count, 16 x count, zero bounds) and the rectangles.
// Nil when the data is not well formed.
HRGN ExtCreateRegion(const std::vector<std::uint8_t>& regionData);

// Right below 1 means the picture's width, bottom below 1 its height; key X/Y name the key pixel.
// A TBitmap here is a QImage; only a 32-bit picture (RGB32 / ARGB32) gives a region.
HRGN BitmapToRegion(int left, int top, int right, int bottom, const QImage& bitmap, int keyX, int keyY);
HRGN FastDIBToRegion(int left, int top, int right, int bottom, const TFastDIB& dib, int keyX, int keyY);
