/*
 * Checks that packing a 10-bit planar picture straight into YUY2 gives the same bytes as the
 * two-step route through 8-bit planes. A seeded random picture feeds both routes: ReduceDeepPlanes
 * followed by ConvertFromYV12 on one side, ReduceDeepIntoYUY2 on the other. Both work through the
 * table that InitPictureUnit sets, so that call comes before the conversions, and the CPU's own
 * table is put back before the refusal cases.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>
#include "video/picture/ColorConvert.h"
#include "video/picture/DeepToYUY2.h"
#include "video/picture/PictureUnit.h"

namespace {

struct TDeepPicture {
  std::vector<std::uint16_t> planes[3];
  int stride[3];
  TDeepPicture(int width, int height, unsigned seed) {
    std::mt19937 g(seed);
    for (int p = 0; p < 3; ++p) {
      const int w = p ? (width + 1) / 2 : width, h = p ? (height + 1) / 2 : height;
      // For width 64 this is (64 + 7) * 2 = 142 bytes or 71 samples, so a reader that takes the
      // width for the stride drifts from the second row on.
      stride[p] = (w + 7) * 2;  // bytes, wider than the row
      planes[p].resize(std::size_t(stride[p] / 2) * std::size_t(h));
      for (auto& s : planes[p]) s = std::uint16_t(g() % 1024);
    }
  }
  // The view points into the vectors, so the picture must outlive it.
  TDeepPlanes View() const {
    auto bytes = [](const std::vector<std::uint16_t>& v) { return reinterpret_cast<const std::uint8_t*>(v.data()); };
    return TDeepPlanes{{bytes(planes[0]), bytes(planes[1]), bytes(planes[2])}, {stride[0], stride[1], stride[2]}, 10};
  }
};

}  // namespace

// Strip by strip, a deep picture packs to the YUY2 bytes that rounding it whole and then
// converting give, at the strips' edges too, with both direct members of the routine table.
TEST(DeepToYUY2, PacksWhatRoundingAndConvertingGive) {
  struct TShape {
    int width, height;
  };
  const TShape shapes[] = {{64, 20}, {320, 96}, {1920, 1080}, {3840, 2160}};
  for (const std::uint32_t flags : {std::uint32_t(cpuMMX), PictureUnitFlagsFromCpu()}) {
    InitPictureUnit(flags);
    for (const TShape& s : shapes) {
      SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " flags " + std::to_string(flags));
      const TDeepPicture deep(s.width, s.height, unsigned(s.width * 7 + s.height));
      // The four widths are multiples of 8 already and stay as they are; a width of 36 would give
      // a packed row of 40.
      const int stride = (s.width + 1) & ~1, packed = (stride + 7) & ~7;
      const TDeepExtent e{s.width, s.height, stride / 2, s.height / 2};
      std::vector<std::uint8_t> y(std::size_t(packed) * s.height), u(std::size_t(packed / 2) * (s.height / 2 + 1)), v(u);
      TYV12Image work;
      work.y_plain = y.data(), work.u_plain = u.data(), work.v_plain = v.data();
      work.Width = packed, work.Height = s.height;
      std::uint8_t* const planes[3] = {y.data(), u.data(), v.data()};
      const int strides[3] = {packed, packed / 2, packed / 2};
      ReduceDeepPlanes(deep.View(), planes, strides, e);
      // Both buffers start with the same filler, so a byte that just one route writes shows up as
      // a difference.
      std::vector<std::uint8_t> whole(std::size_t(packed) * 2 * s.height, 0x11), strips(whole);
      ConvertFromYV12(&work, false, s.width, s.height, packed, whole.data(), packed, csYUY2, 1);
      ASSERT_TRUE(ReduceDeepIntoYUY2(deep.View(), e, packed, s.width, s.height, strips.data(), packed));
      ASSERT_EQ(strips, whole);
    }
  }
  InitPictureUnit(PictureUnitFlagsFromCpu());
  // Rows that the direct conversion does not take, and odd sizes, are left to the caller.
  const TDeepPicture deep(36, 8, 1);
  // Room for either call below: at most 40 pixels of two bytes per row, and 8 rows.
  std::vector<std::uint8_t> out(40 * 2 * 9);
  EXPECT_FALSE(ReduceDeepIntoYUY2(deep.View(), TDeepExtent{36, 8, 18, 4}, 36, 36, 8, out.data(), 36));
  const TDeepPicture odd(35, 7, 1);
  EXPECT_FALSE(ReduceDeepIntoYUY2(odd.View(), TDeepExtent{35, 7, 18, 4}, 40, 35, 7, out.data(), 40));
}
