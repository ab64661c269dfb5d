#include <gtest/gtest.h>

#include <vector>
#include "video/picture/ColorConvert.h"

namespace {

// A 4x2 picture with one luma and one chroma value everywhere.
struct TFlatPicture {
  std::vector<std::uint8_t> y, u, v;
  TYV12Image image;
  TFlatPicture(std::uint8_t Y, std::uint8_t U, std::uint8_t V) : y(8, Y), u(2, U), v(2, V) {
    image.y_plain = y.data(), image.u_plain = u.data(), image.v_plain = v.data();
    image.Width = 4, image.Height = 2;
  }
};

TEST(ConvertFromYV12, RgbAndPackedBytes) {
  struct Case {
    std::uint8_t y, u, v;
    std::uint32_t code;
    std::vector<std::uint8_t> firstPixelBytes;
  };
  const Case cases[] = {
      {16, 128, 128, csBGRA32, {0, 0, 0, 0}},
      {235, 128, 128, csBGRA32, {254, 254, 254, 0}},
      {235, 128, 128, csBGR24, {254, 254, 254}},
      {50, 60, 70, csYUY2, {50, 60, 50, 70}},
      {50, 60, 70, csUYVY, {60, 50, 70, 50}},
      {50, 60, 70, csYVYU, {50, 70, 50, 60}},
  };
  for (const Case& c : cases) {
    TFlatPicture p(c.y, c.u, c.v);
    std::vector<std::uint8_t> out(4 * 2 * 4, 0xAA);
    ConvertFromYV12(&p.image, false, 4, 2, 4, out.data(), 4, c.code, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + c.firstPixelBytes.size()), c.firstPixelBytes)
        << c.code;
  }
}

TEST(ConvertFromYV12, PlanarOrderAndUnknownCodes) {
  TFlatPicture p(1, 2, 3);
  std::vector<std::uint8_t> out(12, 0);
  ConvertFromYV12(&p.image, false, 4, 2, 4, out.data(), 4, csYV12, 1);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 2, 2}));
  ConvertFromYV12(&p.image, false, 4, 2, 4, out.data(), 4, csI420, 1);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3}));
  ConvertFromYV12(&p.image, false, 4, 2, 4, out.data(), 4, csNV12, 1);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 2, 3}));
  std::vector<std::uint8_t> untouched(12, 9);
  for (std::uint32_t code : {12u, 16u}) ConvertFromYV12(&p.image, false, 4, 2, 4, untouched.data(), 4, code, 1);
  EXPECT_EQ(untouched, std::vector<std::uint8_t>(12, 9));
}

TEST(YV12Image, NewPictureIsBlackAndAlignedBlocksFree) {
  PYV12Image img = CreateYV12Image(16, 8, 16, 8);
  EXPECT_EQ(img->Width, 16);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(img->y_plain) % 128, 0u);
  EXPECT_EQ(img->y_plain[32 * 21 - 1], 0);   // (2w) x (2h + 5) luma bytes
  EXPECT_EQ(img->u_plain[32 * 21 / 4 - 1], 128);
  FreeYV12Image(img);
  EXPECT_EQ(img, nullptr);
}

}  // namespace
