#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>
#include "outside/libcodec/ColourNormalise.h"

namespace {

constexpr int kW = 64, kH = 32;

struct TPicture {
  std::vector<std::uint8_t> y = std::vector<std::uint8_t>(kW * kH), u = std::vector<std::uint8_t>(kW * kH / 4),
                            v = std::vector<std::uint8_t>(kW * kH / 4);
  TPlanarPicture Planes() { return {{y.data(), u.data(), v.data()}, {kW, kW / 2, kW / 2}, kW, kH, 1, 1, false}; }
};

// Every luma level and a spread of chroma pairs.
TPicture pattern() {
  TPicture p;
  for (int i = 0; i < kW * kH; ++i) p.y[std::size_t(i)] = std::uint8_t(i * 7);
  for (int i = 0; i < kW * kH / 4; ++i) {
    p.u[std::size_t(i)] = std::uint8_t(i * 13);
    p.v[std::size_t(i)] = std::uint8_t(255 - i * 5);
  }
  return p;
}

// BT.601 studio YUV to RGB, as every converter of the program does it (13 fractional bits).
std::array<int, 3> rgb601(int Y, int U, int V) {
  auto c = [](long s) { return s < 0 ? 0 : s >= 256 * 8192 ? 255 : int(s >> 13); };
  const long y = 9535L * (Y - 16);
  return {c(y + 13074L * (V - 128)), c(y - 3203L * (U - 128) - 6660L * (V - 128)), c(y + 16531L * (U - 128))};
}

// RGB of a YUV value by the exact formulas of the given matrix and range.
std::array<double, 3> rgbExact(double kr, double kb, bool full, int Y, int U, int V) {
  const double y = full ? Y / 255.0 : (Y - 16) / 219.0, pb = (U - 128) / (full ? 255.0 : 224.0),
               pr = (V - 128) / (full ? 255.0 : 224.0), kg = 1 - kr - kb;
  const double r = y + 2 * (1 - kr) * pr, b = y + 2 * (1 - kb) * pb, g = (y - kr * r - kb * b) / kg;
  auto clamp = [](double x) { return std::clamp(x * 255.0, 0.0, 255.0); };
  return {clamp(r), clamp(g), clamp(b)};
}

}  // namespace

// Full range through swscale's own range conversion: the same values within one level.
TEST(ColourNormalise, FullRangeMatchesSwscalesRangeConversion) {
  TPicture in = pattern(), ours;
  NormaliseToBt601Studio(in.Planes(), ours.Planes(), TColourSource{false, true});
  SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_YUVJ420P, kW, kH, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                                   nullptr, nullptr);
  ASSERT_NE(sws, nullptr);
  TPicture theirs;
  const std::uint8_t* src[3] = {in.y.data(), in.u.data(), in.v.data()};
  std::uint8_t* dst[3] = {theirs.y.data(), theirs.u.data(), theirs.v.data()};
  const int srcStride[3] = {kW, kW / 2, kW / 2}, dstStride[3] = {kW, kW / 2, kW / 2};
  sws_scale(sws, src, srcStride, 0, kH, dst, dstStride);
  sws_freeContext(sws);
  for (auto [a, b] : {std::pair{&ours.y, &theirs.y}, std::pair{&ours.u, &theirs.u}, std::pair{&ours.v, &theirs.v}})
    for (std::size_t i = 0; i < a->size(); ++i) ASSERT_LE(std::abs(int((*a)[i]) - int((*b)[i])), 1) << i;
}

// BT.709 (and BT.709 at full range) shown through the BT.601 studio-range converters comes out
// as the exact BT.709 formulas give it, within two levels, wherever the colour is in gamut.
TEST(ColourNormalise, Bt709ShowsItsOwnColoursThroughTheBt601Road) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full range" : "studio range");
    TPicture in = pattern(), ours;
    // Flat chroma blocks: one chroma sample per four luma samples, as the converter pairs them.
    NormaliseToBt601Studio(in.Planes(), ours.Planes(), TColourSource{true, full});
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::size_t c = std::size_t((y / 2) * (kW / 2) + x / 2), l = std::size_t(y * kW + x);
        const std::array<double, 3> want = rgbExact(0.2126, 0.0722, full, in.y[l], in.u[c], in.v[c]);
        if (std::any_of(want.begin(), want.end(), [](double v) { return v <= 0.0 || v >= 255.0; })) continue;
        const std::array<int, 3> got = rgb601(ours.y[l], ours.u[c], ours.v[c]);
        for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(got[std::size_t(k)] - want[std::size_t(k)]), 2.5) << x << "," << y;
      }
  }
}
