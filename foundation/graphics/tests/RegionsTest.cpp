/*
 * Checks that pictures turn into regions covering the pixels that differ from the key colour, and
 * that malformed or unsuitable input gives a null region. Small pictures are written as pixel
 * lists, loaded into a TFastDIB and converted, and the rectangles are read back as plain arrays
 * for comparison. The table-driven test sends the same pixels through both the TFastDIB and the
 * QImage entry points and expects equal results. The remaining tests compare a pseudo-random
 * picture with a QRegion built pixel by pixel, and try raw region data.
 */
#include "foundation/graphics/Regions.h"
#include <gtest/gtest.h>
#include <random>

namespace {

// No key colour is passed to the conversions; the pictures in these tests start with K, and the
// expected regions leave out the pixels equal to that first one.
constexpr std::uint32_t K = 0x00FF00FF, O = 0x00123456;

// Copies the pixels straight into the bitmap's memory, row after row from the top, so the list
// must hold exactly w * h values.
void Picture(TFastDIB& dib, int w, int h, const std::vector<std::uint32_t>& pixels) {
  dib.SetSize(w, h);
  std::copy(pixels.begin(), pixels.end(), dib.PBits());
}

// Keeps the region's own order, so comparisons check the order of rectangles too. It dereferences
// the region, which is why the tests assert that it is not null first.
std::vector<std::array<LONG, 4>> RectsOf(const HRGN& region) {
  std::vector<std::array<LONG, 4>> out;
  for (const RECT& r : region->Rects()) out.push_back({r.left, r.top, r.right, r.bottom});
  return out;
}

using Rects = std::vector<std::array<LONG, 4>>;

}  // namespace

TEST(Regions, KeyColourRectangles) {
  // The bounds and the wanted rectangles exclude their right and bottom edges: {1, 0, 2, 1} is the
  // single pixel at x = 1, y = 0. Four zero bounds ask for the whole picture.
  struct Case {
    const char* what;
    int w, h;
    std::vector<std::uint32_t> pixels;
    int left, top, right, bottom;
    Rects want;
  };
  const std::vector<Case> cases = {
      {"key other key", 3, 1, {K, O, K}, 0, 0, 0, 0, {{1, 0, 2, 1}}},
      {"run to the last column ends at right", 3, 1, {K, O, O}, 0, 0, 3, 1, {{1, 0, 3, 1}}},
      {"two runs, rows not merged", 4, 2, {K, O, K, O, K, O, K, O}, 0, 0, 0, 0,
       {{1, 0, 2, 1}, {3, 0, 4, 1}, {1, 1, 2, 2}, {3, 1, 4, 2}}},
      {"sub-rectangle", 4, 2, {K, O, O, O, K, O, O, O}, 2, 1, 3, 2, {{2, 1, 3, 2}}},
      {"key differs only in the fourth byte", 3, 1, {K, K | 0xFF000000u, O}, 0, 0, 0, 0, {{2, 0, 3, 1}}},
      {"only key pixels", 2, 2, {K, K, K, K}, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    TFastDIB dib;
    Picture(dib, c.w, c.h, c.pixels);
    HRGN region = FastDIBToRegion(c.left, c.top, c.right, c.bottom, dib, 0, 0);
    ASSERT_NE(region, nullptr) << c.what;
    EXPECT_EQ(RectsOf(region), c.want) << c.what;

    // This QImage borrows the bitmap's memory without copying it, so dib has to outlive it. Rows
    // are c.w * 4 bytes apart, with no padding.
    QImage bitmap(reinterpret_cast<const uchar*>(dib.PBits()), c.w, c.h, c.w * 4, QImage::Format_RGB32);
    HRGN same = BitmapToRegion(c.left, c.top, c.right, c.bottom, bitmap, 0, 0);
    ASSERT_NE(same, nullptr) << c.what;
    EXPECT_EQ(RectsOf(same), c.want) << c.what;
  }
}

TEST(Regions, ZeroRightAndBottomScanTheWholePicture) {
  // A fixed seed makes the picture the same on every run; about a third of its pixels get the key
  // colour.
  std::mt19937 rng(4);
  std::vector<std::uint32_t> pixels(10 * 5);
  for (auto& p : pixels) p = rng() % 3 ? O : K;
  pixels[0] = K;
  TFastDIB dib;
  Picture(dib, 10, 5, pixels);
  HRGN region = FastDIBToRegion(0, 0, 0, 0, dib, 0, 0);
  ASSERT_NE(region, nullptr);
  // QRegion compares the covered area, so it does not matter how the conversion cuts the rows into
  // rectangles.
  QRegion want;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x)
      if (pixels[std::size_t(y * 10 + x)] != K) want += QRect(x, y, 1, 1);
  EXPECT_EQ(region->ToQRegion(), want);
}

TEST(Regions, NoRegionForUnsuitablePictures) {
  TFastDIB empty;
  EXPECT_EQ(FastDIBToRegion(0, 0, 0, 0, empty, 0, 0), nullptr);
  QImage rgb24(3, 1, QImage::Format_RGB888);
  rgb24.fill(Qt::white);
  EXPECT_EQ(BitmapToRegion(0, 0, 0, 0, rgb24, 0, 0), nullptr);
  EXPECT_EQ(BitmapToRegion(0, 0, 0, 0, QImage(), 0, 0), nullptr);
}

TEST(Regions, RegionDataIsChecked) {
  std::vector<std::uint8_t> data(32 + 16, 0);
  // A 32-byte header (its size, type 1, one rectangle, 16 bytes of rectangle data) followed by
  // left, top, right and bottom. Right is at 32 + 8 = 40 and bottom at 44, which gives {0, 0, 5,
  // 1}. Setting the low byte is enough because the fields are little-endian.
  data[0] = 32, data[4] = 1, data[8] = 1, data[12] = 16, data[40] = 5, data[44] = 1;
  HRGN region = ExtCreateRegion(data);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(RectsOf(region), (Rects{{0, 0, 5, 1}}));
  data[8] = 2;  // more rectangles than the data holds
  EXPECT_EQ(ExtCreateRegion(data), nullptr);
}
