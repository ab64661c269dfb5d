/*
 * Checks TFastDIB's storage, pixel access, blur, blending, clipped drawing and resizing against
 * values worked out in the tests themselves. Where a result can be predicted per pixel, a slow
 * direct calculation is the reference: the blur is held against a brute-force mean, the row blends
 * against their scalar formulas. Clone supplies a fresh copy where an operation changes pixels in
 * place, so that one prepared picture serves several cases.
 */
#include "foundation/numeric/CpuFeatures.h"
#include "foundation/graphics/FastDIB.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QPainter>
#include <random>

namespace {

// The DIB must already have its size, since the loops take it from there. The fourth byte is
// random too, which lets the blur test see that it gets cleared.
void FillRandom(TFastDIB& dib, unsigned seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) dib.SetPixel(x, y, rng());
}

// c counts from the low byte: 0 blue, 1 green, 2 red, 3 the fourth byte, so Channel(0x80FF0000, 3)
// is 0x80.
std::uint32_t Channel(std::uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; }

}  // namespace

TEST(FastDIB, CpuFlagsFollowTheProcessor) {
#if defined(__x86_64__)
  EXPECT_EQ(CpuHasMMX, bool(__builtin_cpu_supports("mmx")));
  EXPECT_EQ(CpuHasSSE, bool(__builtin_cpu_supports("sse")));
  EXPECT_EQ(CpuHasSSE2, bool(__builtin_cpu_supports("sse2")));
  EXPECT_EQ(CpuHasSSE3, bool(__builtin_cpu_supports("sse3")));
  EXPECT_TRUE(CpuHas64Bit);
#else
  EXPECT_FALSE(CpuHasMMX);
#endif
}

TEST(FastDIB, SizingAndStorageStates) {
  TFastDIB plain(false), withDC(true);
  // A zero width gives an empty DIB without memory, yet the height is kept. Clear, at the end of
  // the test, resets the height as well.
  plain.SetSize(0, 10);
  EXPECT_TRUE(plain.Empty());
  EXPECT_EQ(plain.Width(), 0);
  EXPECT_EQ(plain.Height(), 10);
  EXPECT_EQ(plain.PBits(), nullptr);

  plain.SetSize(-1, 5);
  EXPECT_TRUE(plain.Empty());
  // A blur on an empty DIB has to return without touching pixels.
  plain.Blur(1);

  plain.SetSize(3, 2);
  EXPECT_EQ(plain.BitCount(), 32);
  EXPECT_EQ(plain.WidthBytes(), 12);
  EXPECT_EQ(plain.Size(), 24);
  EXPECT_EQ(plain.Handle(), nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(plain.PBits()[i], 0u);
  // Rows are top-down and unpadded, so row 1 of a 3-wide picture starts 3 pixels in.
  EXPECT_EQ(plain.GetScanLine(1), plain.PBits() + 3);

  withDC.SetSize(3, 2);
  ASSERT_NE(withDC.Handle(), nullptr);
  EXPECT_TRUE(withDC.HasDC());
  EXPECT_EQ(withDC.Handle()->constBits(), reinterpret_cast<const uchar*>(withDC.PBits()));

  // Attaching a DC to plain memory keeps the pixels; drawing through Qt lands in them.
  plain.SetPixel(2, 1, 0xFF123456);
  QImage* canvas = plain.GetCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->pixel(2, 1), 0xFF123456u);
  {
    // The painter lives in its own scope so that it has ended, and its drawing is complete, before
    // the pixel is read.
    QPainter painter(canvas);
    painter.fillRect(0, 0, 1, 1, QColor(1, 2, 3));
  }
  EXPECT_EQ(plain.GetPixel(0, 0) & ColourKeyMask, 0x010203u);

  TFastDIB clone(false);
  withDC.FillRect(0, 0, 3, 2, 0xABCDEF);
  withDC.Clone(clone);
  // The target keeps its own storage mode: made without a DC, it gets the pixels but no handle.
  EXPECT_EQ(clone.Handle(), nullptr);
  EXPECT_EQ(clone.Width(), 3);
  EXPECT_EQ(clone.GetPixel(2, 1), 0xABCDEFu);
  EXPECT_FALSE(clone.HasAlpha());

  plain.Clear();
  EXPECT_TRUE(plain.Empty());
  EXPECT_EQ(plain.Height(), 0);
}

TEST(FastDIB, FillRectClips) {
  TFastDIB dib;
  dib.SetSize(4, 3);
  // The arguments are left, top, width and height: columns -1 to 1 and rows 1 to 5 are cut to
  // columns 0 to 1 and rows 1 to 2.
  dib.FillRect(-1, 1, 3, 5, 7);
  const std::uint32_t want[3][4] = {{0, 0, 0, 0}, {7, 7, 0, 0}, {7, 7, 0, 0}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dib.GetPixel(x, y), want[y][x]) << x << "," << y;
}

TEST(FastDIB, PixelHelpers) {
  TFastDIB dib;
  dib.SetSize(2, 2);
  // Bottom-up 24-bit rows padded to 8 bytes: the last row becomes row 0.
  const std::uint8_t rgb24[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  dib.ImportRGB24(rgb24);
  EXPECT_EQ(dib.GetPixel(0, 0), 0x090807u);
  EXPECT_EQ(dib.GetPixel(1, 1), 0x060504u);

  QImage source(3, 1, QImage::Format_ARGB32);
  source.setPixel(0, 0, 0x80FF0000);
  dib.LoadFromHandle(&source);
  EXPECT_EQ(dib.Width(), 3);
  EXPECT_EQ(dib.GetPixel(0, 0), 0x80FF0000u);
  QImage other(3, 1, QImage::Format_RGB888);
  dib.LoadFromHandle(&other);
  // An RGB888 image is refused silently and the DIB keeps the earlier picture.
  EXPECT_EQ(dib.GetPixel(0, 0), 0x80FF0000u);
}

TEST(FastDIB, BlurIsTheClippedBoxMean) {
  TFastDIB dib;
  dib.SetSize(9, 7);
  FillRandom(dib, 3);
  // Radius 20 exceeds both dimensions, so the window is then the whole picture of 63 pixels; with
  // radius 1 a corner averages only 4.
  for (int radius : {1, 2, 5, 20}) {
    TFastDIB original, blurred;
    dib.Clone(original);
    dib.Clone(blurred);
    blurred.Blur(radius);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x) {
        std::uint32_t want = 0;
        // Only three channels enter want, so a blurred pixel must have a fourth byte of 0. The
        // mean is truncated: a sum of 11 over 4 pixels gives 2.
        for (int c = 0; c < 3; ++c) {
          std::uint64_t sum = 0, count = 0;
          for (int v = std::max(0, y - radius); v <= std::min(6, y + radius); ++v)
            for (int u = std::max(0, x - radius); u <= std::min(8, x + radius); ++u, ++count)
              sum += Channel(original.GetPixel(u, v), c);
          want |= std::uint32_t(sum / count) << (8 * c);
        }
        ASSERT_EQ(blurred.GetPixel(x, y), want) << "radius " << radius << " at " << x << "," << y;
      }
  }
  TFastDIB a, b;
  dib.Clone(a);
  dib.Clone(b);
  a.Blur(-2);
  b.Blur(2);
  EXPECT_EQ(std::memcmp(a.PBits(), b.PBits(), std::size_t(a.Size())), 0);

  TFastDIB one;
  one.SetSize(1, 1);
  one.SetPixel(0, 0, 0xFF102030);
  one.Blur(3);
  EXPECT_EQ(one.GetPixel(0, 0), 0x00102030u);
  one.SetPixel(0, 0, 0xFF102030);
  // Radius 0 changes nothing and leaves the fourth byte, whereas radius 3 clears it even on a
  // single pixel.
  one.Blur(0);
  EXPECT_EQ(one.GetPixel(0, 0), 0xFF102030u);
}

TEST(FastDIB, BlendFollowsBothFormulas) {
  std::mt19937 rng(11);
  // 4099 is not a multiple of 2, 4 or 8, so a routine working in groups of pixels must also finish
  // a remainder.
  std::vector<std::uint32_t> src(4099), dst(4099);
  for (std::size_t i = 0; i < src.size(); ++i) {
    src[i] = rng();
    dst[i] = rng();
  }
  for (std::size_t i = 0; i < 256; ++i) src[i] = (src[i] & 0xFFFFFF) | std::uint32_t(i) << 24;  // every alpha
  auto plain = dst, lanes = dst;
  AlphaBlendRowPlain(plain.data(), src.data(), src.size());
  AlphaBlendRowLanes(lanes.data(), src.data(), src.size());
  for (std::size_t i = 0; i < src.size(); ++i) {
    const std::uint32_t a = src[i] >> 24;
    for (int c = 0; c < 4; ++c) {
      const int s = int(Channel(src[i], c)), d = int(Channel(dst[i], c));
      // With d = 255, s = 0 and a = 1 the plain form gives 0 + ((64770 + 128) >> 8) = 253, while
      // the lane form below gives (65280 - 255 + 128) >> 8 = 254. Alpha 0 and 255 bypass the
      // arithmetic in both.
      int wantPlain = a == 0 ? d : a == 255 ? s : ((s * int(a) + 128) >> 8) + ((d * (255 - int(a)) + 128) >> 8);
      int wantLanes = a == 0 ? d : a == 255 ? s : (d * 256 + (s - d) * int(a) + 128) >> 8;
      ASSERT_EQ(int(Channel(plain[i], c)), wantPlain) << i;
      ASSERT_EQ(int(Channel(lanes[i], c)), wantLanes) << i;
      // The two roundings of the plain form and the d x 256 of the lane form part by up to two steps.
      ASSERT_LE(std::abs(wantLanes - wantPlain), 2) << i;
    }
  }
}

TEST(FastDIB, DrawModes) {
  TFastDIB dst, src;
  dst.SetSize(4, 4);
  dst.FillRect(0, 0, 4, 4, 0x11111111);
  src.SetSize(2, 2);
  src.SetPixel(0, 0, 0x00FFFFFF);  // key colour by its 24 bits
  src.SetPixel(1, 0, 0xFFFFFFFF);  // same colour, other fourth byte: still the key
  src.SetPixel(0, 1, 0x80000080);
  src.SetPixel(1, 1, 0x00ABCDEF);
  const RECT all{0, 0, 100, 100};

  TFastDIB copy;
  dst.Clone(copy);
  DrawFastDIB(all, copy, 1, 1, 2, 2, src, 0, 0, dmCopy);
  EXPECT_EQ(copy.GetPixel(1, 1), 0x00FFFFFFu);
  EXPECT_EQ(copy.GetPixel(2, 2), 0x00ABCDEFu);

  TFastDIB keyed;
  dst.Clone(keyed);
  DrawFastDIB(all, keyed, 1, 1, 2, 2, src, 0, 0, dmAlphaMap);  // no alpha map: colour key
  EXPECT_EQ(keyed.GetPixel(1, 1), 0x11111111u);
  EXPECT_EQ(keyed.GetPixel(2, 1), 0x11111111u);
  EXPECT_EQ(keyed.GetPixel(1, 2), 0x80000080u);
  EXPECT_EQ(keyed.GetPixel(2, 2), 0x00ABCDEFu);

  TFastDIB blended;
  dst.Clone(blended);
  DrawFastDIB(all, blended, 1, 1, 2, 2, src, 0, 0, dmAlpha);
  // want starts as the destination pixel and is blended in place by the routine that suits this
  // processor, so the expected value follows the machine. PBits()[2] is pixel (0, 1) of the 2-wide
  // source.
  std::uint32_t want = 0x11111111;
  (CpuHasMMX ? AlphaBlendRowLanes : AlphaBlendRowPlain)(&want, &src.PBits()[2], 1);
  EXPECT_EQ(blended.GetPixel(1, 2), want);
  EXPECT_EQ(blended.GetPixel(1, 1), 0x11111111u);  // alpha 0 leaves the destination
  EXPECT_EQ(blended.GetPixel(2, 1), 0xFFFFFFFFu);  // alpha 255 stores the source
}

TEST(FastDIB, DrawClipping) {
  TFastDIB src;
  src.SetSize(4, 4);
  // The values encode their position, (2, 1) being 0x112, and none is 0. A drawn pixel thus shows
  // where it came from and stands out from the zeroed destination.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, std::uint32_t(0x100 + y * 16 + x));
  struct Case {
    const char* what;
    RECT clip;
    int dx, dy, w, h, sx, sy;
    int firstX, firstY;  // destination of the first drawn pixel, -1 when nothing is drawn
    std::uint32_t firstPixel;
    int drawn;
  };
  // Cutting the left side moves the source along: in "left of clip" the destination starts 2
  // columns later, so the first pixel is 0x102 from source column 2. The clip's right edge is
  // exclusive, so a right of 3 leaves columns 1 and 2.
  const Case cases[] = {
      {"inside", {0, 0, 9, 9}, 1, 1, 2, 2, 0, 0, 1, 1, 0x100, 4},
      {"left of clip", {2, 0, 9, 9}, 0, 0, 4, 1, 0, 0, 2, 0, 0x102, 2},
      {"negative source", {0, 0, 9, 9}, 0, 0, 3, 1, -1, 0, 1, 0, 0x100, 2},
      {"clip right edge", {0, 0, 3, 9}, 1, 0, 4, 1, 0, 0, 1, 0, 0x100, 2},
      {"beyond destination", {0, 0, 9, 9}, 6, 0, 2, 2, 0, 0, -1, -1, 0, 0},
      {"beyond source", {0, 0, 9, 9}, 0, 0, 2, 2, 4, 0, -1, -1, 0, 0},
      {"negative clip raised to 0", {-5, -5, 2, 2}, 0, 0, 4, 4, 0, 0, 0, 0, 0x100, 4},
  };
  for (const Case& c : cases) {
    TFastDIB dst;
    dst.SetSize(6, 6);
    DrawFastDIB(c.clip, dst, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, dmCopy);
    int drawn = 0;
    for (int i = 0; i < 36; ++i) drawn += dst.PBits()[i] != 0;
    EXPECT_EQ(drawn, c.drawn) << c.what;
    if (c.firstX >= 0) {
      EXPECT_EQ(dst.GetPixel(c.firstX, c.firstY), c.firstPixel) << c.what;
    }
  }
}

TEST(FastDIB, UpdateBitmapCopiesAlphaMapAndKey) {
  auto bytes = WritePng(PngRecipe{3, 2, 6, 8});
  TFastDIB dib;
  TestMemStream stream(bytes);
  dib.LoadFromStream(stream);
  ASSERT_TRUE(dib.HasAlpha());
  // The fill overwrites the pixels and their fourth bytes but not the alpha map, from which
  // UpdateBitmap then restores those bytes.
  dib.FillRect(0, 0, 3, 2, 0x00445566);
  dib.UpdateBitmap();
  EXPECT_EQ(dib.TransparentColor(), 0x00445566u);  // taken before the alpha bytes go in
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dib.PBits()[i] >> 24, dib.AlphaMap()[i]);
}

TEST(FastDIB, ResizeKeepsFlatColourAndOrder) {
  TFastDIB src, dst;
  src.SetSize(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) src.SetPixel(x, y, 0xFF000000u | std::uint32_t(x * 6) << 16 | 0x4020);
  dst.SetSize(17, 9);
  src.Resize(dst);
  for (int y = 0; y < 9; ++y)
    for (int x = 1; x < 17; ++x) {
      // Red rises from 0 to 39 * 6 = 234 from left to right, so swapped or mirrored columns would
      // show as a fall.
      EXPECT_GE(Channel(dst.GetPixel(x, y), 2), Channel(dst.GetPixel(x - 1, y), 2));
      EXPECT_NEAR(int(Channel(dst.GetPixel(x, y), 0)), 0x20, 1);
    }
  QImage target(10, 10, QImage::Format_ARGB32);
  target.fill(0);
  {
    QPainter painter(&target);
    src.DrawImage(painter, 2, 2, 5, 5);
  }
  EXPECT_EQ(target.pixel(0, 0), 0u);
  EXPECT_NEAR(int(qGreen(target.pixel(4, 4))), 0x40, 1);
}
