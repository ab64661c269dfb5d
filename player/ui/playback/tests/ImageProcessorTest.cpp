// The picture routines video plug-ins get from the main window.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "player/ui/playback/ImageProcessor.h"

namespace {

// A bottom-up 32-bit bitmap: a smooth field with a square of the key colour in its first rows.
std::vector<std::uint32_t> Bitmap(int w, int h) {
  std::vector<std::uint32_t> bits(std::size_t(w) * h);
  // Red grows by 4 with each column and green by 4 with each row, which fits a byte up to a side
  // of 64: column 63 gives 252.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bits[std::size_t(y) * w + x] = 0xFF000000u | std::uint32_t(x * 4) << 16 | std::uint32_t(y * 4) << 8 | 0x80;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bits[std::size_t(y) * w + x] = 0xFF00FF00u;
  return bits;
}

// Compares blue, green and red in turn, at shifts 0, 8 and 16, and leaves alpha out. Both bitmaps
// must have the same number of pixels.
double Psnr(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  double mse = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int c = 0; c < 24; c += 8) {
      const double d = double((a[i] >> c) & 0xFF) - double((b[i] >> c) & 0xFF);
      mse += d * d;
    }
  mse /= double(a.size()) * 3;
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(ImageProcessor, BitmapsGoInAndComeBackWithTheirKeyColourMasked) {
  const ComPtr<IvyxYV12ImageProcessor> p = CreateYV12ImageProcessor();
  ASSERT_TRUE(p);
  const int w = 64, h = 48;
  PYV12Image picture = nullptr;
  ASSERT_EQ(p->CreateYV12(w, h, &picture), S_OK);
  const std::vector<std::uint32_t> bits = Bitmap(w, h);
  p->LoadRGB32(bits.data(), w, h, picture);
  ASSERT_TRUE(picture->YMask);
  // The mask is top-down: the key square of the bitmap's first (bottom) rows is at the bottom.
  EXPECT_EQ(picture->YMask[std::size_t(h - 1) * w + 0], 0);
  EXPECT_EQ(picture->YMask[0], 255);
  std::vector<std::uint32_t> back(bits.size());
  p->SaveRGB32(picture, back.data(), w, h);
  std::vector<std::uint32_t> field = bits, returned = back;
  // The 8 x 8 key square and a border of two pixels are blanked in both bitmaps. YV12 shares its
  // colour among blocks of 2 x 2 pixels, so the square can tint its neighbours.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) field[std::size_t(y) * w + x] = returned[std::size_t(y) * w + x] = 0;
  EXPECT_GE(Psnr(field, returned), 30);
  p->FreeYV12(&picture);
  EXPECT_EQ(picture, nullptr);
}

TEST(ImageProcessor, RectanglesAreClippedToTheDestination) {
  const ComPtr<IvyxYV12ImageProcessor> p = CreateYV12ImageProcessor();
  PYV12Image source = nullptr, target = nullptr;
  ASSERT_EQ(p->CreateYV12(64, 32, &source), S_OK);
  ASSERT_EQ(p->CreateYV12(120, 32, &target), S_OK);
  std::fill_n(source->y_plain, 64 * 32, std::uint8_t(200));
  std::fill_n(target->y_plain, 120 * 32, std::uint8_t(16));
  // Of the 64 columns only 20 fit, from 100 to 119. Without clipping the other 44 would run on
  // into the start of the next row, which the check of row 5 would show as 200 instead of 16.
  p->CopyRectTo(source, target, RECT{0, 0, 64, 32}, 100, 0);
  for (int x = 0; x < 120; ++x) EXPECT_EQ(target->y_plain[5 * 120 + x], x >= 100 ? 200 : 16) << x;
  // The corner still holds 16, since the copy above began at column 100.
  p->BlendRectTo(source, target, RECT{0, 0, 10, 10}, 0, 0, 0);
  EXPECT_EQ(target->y_plain[0], 16) << "alpha 0 draws nothing";
  p->FreeYV12(&source);
  p->FreeYV12(&target);
}

}  // namespace
