// The adaptive warp sharpener of the post-processing library: a soft edge comes out steeper,
// without overshoot, while flat areas and (in chroma mode 0) the chroma stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include "codecs/postprocess/OutsideFilterRecords.h"
#include "outside/pproc/PProcModules.h"

namespace {

constexpr int W = 64, H = 32;

struct TPlanes {
  std::vector<std::uint8_t> y = std::vector<std::uint8_t>(W * H), u = std::vector<std::uint8_t>(W * H / 4),
                            v = std::vector<std::uint8_t>(W * H / 4);
};

// 40 on the left, 200 on the right, an 8-pixel ramp between; chroma with its own ramp.
TPlanes SoftEdge() {
  TPlanes p;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) p.y[y * W + x] = std::uint8_t(x < 28 ? 40 : x >= 36 ? 200 : 40 + (x - 28) * 20);
  for (int y = 0; y < H / 2; ++y)
    for (int x = 0; x < W / 2; ++x) {
      p.u[y * W / 2 + x] = std::uint8_t(x < 14 ? 60 : x >= 18 ? 180 : 60 + (x - 14) * 30);
      p.v[y * W / 2 + x] = std::uint8_t(100 + y);
    }
  return p;
}

// How far the middle row's pixels lie from the nearer of the two levels, summed: 0 for a
// hard edge.
int Softness(const std::vector<std::uint8_t>& plane, int width, int row, int lo, int hi) {
  int sum = 0;
  for (int x = 0; x < width; ++x) {
    const int v = plane[row * width + x];
    sum += std::max(0, std::min(v - lo, hi - v));
  }
  return sum;
}

TPlanes Sharpen(const TPlanes& in, int chromaMode) {
  VirtualModuleExports exports;
  AddPProcSharpenerExports(exports);
  auto run = reinterpret_cast<void (*)(void*)>(exports.at("aws_run"));
  TPlanes out;
  std::vector<std::uint8_t> work(std::size_t(W + 10) * (H + 10) * 2);
  TAwsSettings s{};
  auto plane = [](const std::vector<std::uint8_t>& p, int w, int h) {
    return TAwsPlane{const_cast<std::uint8_t*>(p.data()), h, w, w};
  };
  s.src[0] = plane(in.y, W, H), s.src[1] = plane(in.u, W / 2, H / 2), s.src[2] = plane(in.v, W / 2, H / 2);
  s.dst[0] = plane(out.y, W, H), s.dst[1] = plane(out.u, W / 2, H / 2), s.dst[2] = plane(out.v, W / 2, H / 2);
  s.work[0] = {work.data(), H, W, W};
  s.work[1] = {work.data() + W * H, H / 2, W / 2, W / 2};
  s.work[2] = {work.data() + W * H + W * H / 4, H / 2, W / 2, W / 2};
  // The settings the player gives by default: threshold 50, two blur passes, depth 1600.
  s.threshold = 128, s.blur = 2, s.depth = 4096, s.chromaMode = chromaMode, s.blurMode = 2;
  run(&s);
  return out;
}

TEST(WarpSharpener, ASoftEdgeComesOutSteeperWithoutOvershoot) {
  const TPlanes in = SoftEdge();
  const TPlanes out = Sharpen(in, 0);
  const int before = Softness(in.y, W, H / 2, 40, 200), after = Softness(out.y, W, H / 2, 40, 200);
  EXPECT_LT(after, before * 3 / 4) << before << " -> " << after;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int v = out.y[y * W + x];
      ASSERT_GE(v, 40) << x << "," << y;
      ASSERT_LE(v, 200) << x << "," << y;
      if (x < 12 || x >= 52) ASSERT_EQ(v, in.y[y * W + x]) << "flat at " << x << "," << y;
      // The edge runs top to bottom: every row away from the border alike.
      if (y >= 5 && y < H - 5) ASSERT_EQ(v, out.y[H / 2 * W + x]) << x << "," << y;
    }
  EXPECT_EQ(out.u, in.u);
  EXPECT_EQ(out.v, in.v);
}

TEST(WarpSharpener, ChromaFollowsTheLumaMapOrItsOwn) {
  const TPlanes in = SoftEdge();
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const TPlanes out = Sharpen(in, mode);
    EXPECT_LT(Softness(out.u, W / 2, H / 4, 60, 180), Softness(in.u, W / 2, H / 4, 60, 180));
  }
  // A plane with no edge across the rows' direction has nothing to pull.
  EXPECT_EQ(Sharpen(in, 2).v, in.v);
}

}  // namespace
