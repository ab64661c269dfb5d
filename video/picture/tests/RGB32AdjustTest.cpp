// The skin recolouring kernels: clamped channel offsets, and the hue rotation measured against a
// floating-point rotation of the same Y, U, V.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include "video/picture/RGB32Adjust.h"

namespace {

std::vector<std::uint8_t> Pixels(std::initializer_list<std::array<int, 3>> rgb) {
  std::vector<std::uint8_t> bits;
  for (const auto& p : rgb) bits.insert(bits.end(), {std::uint8_t(p[2]), std::uint8_t(p[1]), std::uint8_t(p[0]), 0x7F});
  return bits;
}

}  // namespace

TEST(RGB32Adjust, OffsetsAreClampedAndLeaveTheFourthByte) {
  auto bits = Pixels({{100, 100, 100}, {250, 3, 5}, {0, 255, 255}});
  AdjustRGB32Balance(bits.data(), int(bits.size()), 10, 0, -10);
  const auto want = Pixels({{110, 100, 90}, {255, 3, 0}, {10, 255, 245}});
  EXPECT_EQ(bits, want);
}

TEST(RGB32Adjust, HueRotationFollowsTheColourCircle) {
  // Saturated colours well inside the range, where clamping does not act.
  const std::array<std::array<int, 3>, 4> colours = {{{180, 60, 60}, {60, 160, 80}, {70, 90, 190}, {150, 140, 60}}};
  for (int hue : {90, -90, 45, 180, -180}) {
    for (const auto& c : colours) {
      auto bits = Pixels({c});
      AdjustHueSaturationRGB32(bits.data(), 1, 1, 64, hue);
      const int y = (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000;
      const double u = (c[2] - y) * 0.565, v = (c[0] - y) * 0.713;
      const double a = hue * M_PI / 180;
      const double ur = std::cos(a) * u + std::sin(a) * v, vr = std::cos(a) * v - std::sin(a) * u;
      const double l = 1.164 * (y - 16);
      const double r = l + 1.596 * vr, g = l - 0.813 * vr - 0.391 * ur, b = l + 2.018 * ur;
      // Five truncating steps and the rounded tables.
      EXPECT_NEAR(bits[2], std::clamp(r, 0.0, 255.0), 5) << hue;
      EXPECT_NEAR(bits[1], std::clamp(g, 0.0, 255.0), 5) << hue;
      EXPECT_NEAR(bits[0], std::clamp(b, 0.0, 255.0), 5) << hue;
    }
  }
}

TEST(RGB32Adjust, NeutralAndOutOfRangeThemesAndGrey) {
  const auto original = Pixels({{180, 60, 60}, {10, 200, 30}});
  for (auto [sat, hue] : {std::pair{64, 0}, std::pair{64, 181}, std::pair{0, 300}}) {
    auto bits = original;
    AdjustHueSaturationRGB32(bits.data(), 2, 1, sat, hue);
    EXPECT_EQ(bits, original) << sat << ' ' << hue;
  }
  // Saturation 0 leaves only the brightness: every pixel is grey.
  auto grey = original;
  AdjustHueSaturationRGB32(grey.data(), 2, 1, 0, 0);
  for (std::size_t i = 0; i < grey.size(); i += 4) {
    EXPECT_EQ(grey[i], grey[i + 1]);
    EXPECT_EQ(grey[i + 1], grey[i + 2]);
    EXPECT_EQ(grey[i + 3], 0x7F);
  }
  // A hue below the tables counts as their end.
  auto low = original, end = original;
  AdjustHueSaturationRGB32(low.data(), 2, 1, 64, -400);
  AdjustHueSaturationRGB32(end.data(), 2, 1, 64, -180);
  EXPECT_EQ(low, end);
}
