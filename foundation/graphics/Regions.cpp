/*
 * Turns a picture into a region of one-pixel-high rectangles. Both picture entry points check
 * their input and pass a pixel reader to the shared ScanRegion, which finds the runs that differ
 * from the key and packs them as little-endian region data. ExtCreateRegion then checks and
 * unpacks that data into a TRegion, which the caller owns. A null result means unsuitable input,
 * while a picture wholly of the key colour gives a region without rectangles.
 */
#include "foundation/graphics/Regions.h"
#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t RegionHeaderSize = 32;
constexpr std::uint32_t RegionRectangles = 1;
constexpr std::size_t RectsPerStep = 50;

void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// One pass over the rows; `pixelAt(x, y)` gives the 32-bit pixel of row y counted from the top.
template <class PixelAt>
HRGN ScanRegion(int left, int top, int right, int bottom, int width, int height, int keyX, int keyY,
                PixelAt pixelAt) {
  // The defaults come before the clamping, since a right or bottom still at 0 would leave nothing
  // to scan.
  if (right < 1) right = width;
  if (bottom < 1) bottom = height;
  // Callers name pixels inside the picture; clamp anyway so that a wrong rectangle cannot read outside.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  // A key position outside the picture gives key 0 instead of reading a pixel.
  const std::uint32_t key = (keyX >= 0 && keyY >= 0 && keyX < width && keyY < height ? pixelAt(keyX, keyY) : 0) &
                            ColourKeyMask;

  std::vector<RECT> rects;
  rects.reserve(RectsPerStep);
  for (int y = top; y < bottom; ++y) {
    int runStart = -1;
    for (int x = left; x < right; ++x) {
      const bool isKey = (pixelAt(x, y) & ColourKeyMask) == key;
      if (!isKey && runStart < 0) runStart = x;
      if (isKey && runStart >= 0) {
        // Right and bottom are exclusive: pixels 3 to 5 of row 2 give {3, 2, 6, 3}.
        rects.push_back(RECT{runStart, y, x, y + 1});
        runStart = -1;
      }
    }
    // A run that reaches the right edge has met no key pixel to close it.
    if (runStart >= 0) rects.push_back(RECT{runStart, y, right, y + 1});
  }

  // Zero filling leaves header bytes 16 to 31, the bounds, at zero.
  std::vector<std::uint8_t> data(RegionHeaderSize + 16 * rects.size(), 0);
  PutLe32(data.data(), RegionHeaderSize);
  PutLe32(data.data() + 4, RegionRectangles);
  PutLe32(data.data() + 8, std::uint32_t(rects.size()));
  PutLe32(data.data() + 12, std::uint32_t(16 * rects.size()));
  for (std::size_t i = 0; i < rects.size(); ++i) {
    std::uint8_t* p = data.data() + RegionHeaderSize + 16 * i;
    PutLe32(p, std::uint32_t(rects[i].left));
    PutLe32(p + 4, std::uint32_t(rects[i].top));
    PutLe32(p + 8, std::uint32_t(rects[i].right));
    PutLe32(p + 12, std::uint32_t(rects[i].bottom));
  }
  return ExtCreateRegion(data);
}

}  // namespace

QRegion TRegion::ToQRegion() const {
  QRegion region;
  // QRect takes a size, so {3, 2, 6, 3} becomes 3 wide and 1 high.
  for (const RECT& r : FRects) region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return region;
}

HRGN ExtCreateRegion(const std::vector<std::uint8_t>& regionData) {
  if (regionData.size() < RegionHeaderSize) return nullptr;
  const std::uint8_t* p = regionData.data();
  const std::uint32_t count = Le32(p + 8);
  // The count is first compared by division, so a huge one is refused before 16 * count could
  // wrap; bytes after the last rectangle are tolerated.
  if (Le32(p) != RegionHeaderSize || Le32(p + 4) != RegionRectangles ||
      count > (regionData.size() - RegionHeaderSize) / 16 || Le32(p + 12) != 16 * count)
    return nullptr;
  std::vector<RECT> rects(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* r = p + RegionHeaderSize + 16 * i;
    rects[i] = RECT{LONG(Le32(r)), LONG(Le32(r + 4)), LONG(Le32(r + 8)), LONG(Le32(r + 12))};
  }
  return std::make_unique<TRegion>(std::move(rects));
}

HRGN BitmapToRegion(int left, int top, int right, int bottom, const QImage& bitmap, int keyX, int keyY) {
  const auto format = bitmap.format();
  // The reader below takes four bytes per pixel from the scan line, so other depths must stop
  // here.
  if (bitmap.isNull() || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
                          format != QImage::Format_ARGB32_Premultiplied))
    return nullptr;
  return ScanRegion(left, top, right, bottom, bitmap.width(), bitmap.height(), keyX, keyY, [&](int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(bitmap.constScanLine(y))[x];
  });
}

HRGN FastDIBToRegion(int left, int top, int right, int bottom, const TFastDIB& dib, int keyX, int keyY) {
  if (dib.Empty()) return nullptr;
  return ScanRegion(left, top, right, bottom, dib.Width(), dib.Height(), keyX, keyY,
                    [&](int x, int y) { return dib.GetPixel(x, y); });
}
