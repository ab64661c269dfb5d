// The DirectDraw output: overlay placement against the hardware's limits, the fallback surface
// when there is no overlay, pictures shown at their window rectangle and the borders painted once.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>
#include "platform/gfx/PresentTarget.h"
#include "video/presenters/DirectDrawOverlay.h"

namespace {

TEST(DirectDrawOverlay, PlacementFollowsTheHardwaresLimits) {
  DDCAPS stretching;
  stretching.dwFXCaps = DDFXCAPS_OVERLAYSHRINKX | DDFXCAPS_OVERLAYSHRINKY | DDFXCAPS_OVERLAYSTRETCHX |
                        DDFXCAPS_OVERLAYSTRETCHY;
  // Partly off the left and top of the screen: the picture's matching part, from the edge.
  RECT dst{-100, -50, 540, 430};
  RECT src = PlaceOverlay(dst, 640, 480, stretching, 1280, 800);
  EXPECT_EQ(src.left, 100);
  EXPECT_EQ(src.top, 50);
  EXPECT_EQ(dst.left, 0);
  EXPECT_EQ(dst.top, 0);
  EXPECT_EQ(dst.right, 540);
  // Past the right and bottom edges, at twice the size.
  dst = RECT{1000, 600, 2280, 1560};
  src = PlaceOverlay(dst, 640, 480, stretching, 1280, 800);
  EXPECT_EQ(dst.right, 1280);
  EXPECT_EQ(dst.bottom, 800);
  EXPECT_EQ(src.right, 140);  // (1280 - 1000) x 1000 / 2000
  EXPECT_EQ(src.bottom, 100);
  // Without shrinking a smaller window shows the overlay at the picture's own size.
  DDCAPS none;
  dst = RECT{10, 10, 330, 250};
  PlaceOverlay(dst, 640, 480, none, 1280, 800);
  EXPECT_EQ(dst.right - dst.left, 640);
  EXPECT_EQ(dst.bottom - dst.top, 480);
  // A minimum stretch of 1.5 and destination alignment.
  DDCAPS aligned = stretching;
  aligned.dwMinOverlayStretch = 1500;
  aligned.dwCaps = DDCAPS_ALIGNSIZEDEST | DDCAPS_ALIGNBOUNDARYSRC;
  aligned.dwAlignSizeDest = 16;
  aligned.dwAlignBoundarySrc = 4;
  dst = RECT{-7, 0, 93, 100};
  src = PlaceOverlay(dst, 200, 100, aligned, 1280, 800);
  EXPECT_EQ((dst.right - dst.left) % 16, 0);
  EXPECT_EQ(src.left % 4, 0);
}

TEST(DirectDrawOverlay, WithoutOverlayHardwareThePictureIsBlittedIntoTheWindow) {
  RegisterDirectDrawModule();
  auto target = std::make_shared<TOffscreenPresentTarget>(QSize(200, 100));
  const HWND window = CreatePresentWindow(target);
  {
    TDirectDraw dd;
    EXPECT_EQ(dd.FColorKey, DirectDrawWindowColor);
    dd.SetWindow(window, 50, 20, true, true, true, true, true, true);
    EXPECT_FALSE(dd.IsOverlay());
    EXPECT_EQ(dd.FPixelFormat, pfRGB32);
    EXPECT_EQ(dd.FBitCount, 32);
    EXPECT_GE(dd.FStride, 50);
    // Left half one colour, right half another, shown twice as large at (20, 10).
    std::vector<std::uint32_t> picture(std::size_t(dd.FStride) * 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 50; ++x) picture[std::size_t(y) * dd.FStride + x] = x < 25 ? 0x00102030 : 0x00C0B0A0;
    RECT dst{20, 10, 120, 50};
    dd.Blt(&dst, reinterpret_cast<const std::uint8_t*>(picture.data()), int(picture.size() * 4));
    const QImage shown = target->LastPicture();
    ASSERT_EQ(shown.size(), QSize(200, 100));
    EXPECT_EQ(shown.pixel(30, 20) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(shown.pixel(110, 40) & 0xFFFFFF, 0xC0B0A0u);
    // Borders: painted once for a rectangle unless forced.
    dd.SetBoderColor(0x00112233);
    EXPECT_EQ(dd.FBoderColor, 0x00332211u);
    const RECT total{0, 0, 200, 100};
    dd.ClearBorder(&dst, &total, false);
    EXPECT_EQ(target->LastPicture().pixel(5, 5) & 0xFFFFFF, 0x332211u);
    dd.SetBoderColor(0x000000FF);
    dd.ClearBorder(&dst, &total, false);
    EXPECT_EQ(target->LastPicture().pixel(5, 5) & 0xFFFFFF, 0x332211u);
    dd.ClearBorder(&dst, &total, true);
    EXPECT_EQ(target->LastPicture().pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(target->LastPicture().pixel(30, 20) & 0xFFFFFF, 0x102030u);  // the picture stays
  }
  DestroyPresentWindow(window);
}

}  // namespace
