// The enhancement filters' and the 3-D denoise's own cases: what the whole-picture comparisons
// in the integration tests do not single out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include "video/picture/Denoise3D.h"
#include "video/picture/EnhanceVideoFilter.h"
#include "video/picture/LevelsFilter.h"
#include "video/picture/PictureUnit.h"
#include "video/picture/PlaneEffects.h"

namespace {

struct TPicture {
  PYV12Image p;
  TPicture(int w, int h, int y, int c) : p(CreateYV12Image(w, h, 0, 0)) {
    std::memset(p->y_plain, y, std::size_t(w) * h);
    std::memset(p->u_plain, c, std::size_t(w / 2) * (h / 2));
    std::memset(p->v_plain, c, std::size_t(w / 2) * (h / 2));
  }
  ~TPicture() { FreeYV12Image(p); }
  std::uint8_t& Y(int x, int y) { return p->y_plain[y * p->Width + x]; }
};

TEST(PlaneEffects, KernelsLeaveAFlatPlaneAndTheirBordersAlone) {
  TPicture src(16, 12, 100, 128), dst(16, 12, 7, 7);
  ApplyPlaneKernel(TPlaneKernel::LowPass, src.p, dst.p, true, true, true);
  EXPECT_EQ(dst.Y(5, 5), 100);
  // The last two rows and columns and the first keep what the output held.
  EXPECT_EQ(dst.Y(0, 5), 7);
  EXPECT_EQ(dst.Y(14, 5), 7);
  EXPECT_EQ(dst.Y(5, 10), 7);
  EXPECT_EQ(dst.Y(13, 9), 100);
}

TEST(PlaneEffects, TheNegativesMembersAgree) {
  std::vector<std::uint8_t> a(37), b;
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = std::uint8_t(i * 7);
  b = a;
  const std::vector<std::uint8_t> src = a;
  InvertBytesPlain(a.data(), a.size());
  InvertBytesMmx(b.data(), b.size());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[5], 255 - src[5]);
}

TEST(PlaneEffects, SaturationDoublesTheChromaDistanceAndHueZeroKeepsIt) {
  TPicture src(8, 8, 50, 140), dst(8, 8, 0, 0);
  HueSaturation(src.p, dst.p, 0, 128);
  EXPECT_EQ(dst.p->u_plain[0], 152);
  HueSaturation(src.p, dst.p, 0, 64);
  EXPECT_EQ(dst.p->v_plain[3], 140);
}

TEST(PlaneEffects, AutoLevelComputesItsGainAtOnceThenEveryTwelfthFrame) {
  TAutoLevelState s;
  TPicture dark(16, 16, 10, 128);
  AutoLevelPicture(dark.p, s);
  EXPECT_EQ(s.counter, 0);
  EXPECT_EQ(s.gain, 64);  // (0 + (3 x 50 + 192) / 4) / 2 = 42, limited to 64
  for (int i = 0; i < 10; ++i) AutoLevelPicture(dark.p, s);
  EXPECT_EQ(s.counter, 10);
  AutoLevelPicture(dark.p, s);
  EXPECT_EQ(s.counter, 11);
  AutoLevelPicture(dark.p, s);
  EXPECT_EQ(s.counter, 0);
}

TEST(Levels, StudioRangeMapsOntoItself) {
  TLevelsFilter f;
  f.BuildTables({1, false, 16, 235, 0, 255, 100, false, false});
  EXPECT_EQ(f.LumaTable()[16], 16);
  EXPECT_EQ(f.LumaTable()[235], 235);
  EXPECT_EQ(f.ChromaTable()[128], 128);
  // The neutral setting changes nothing.
  TPicture p(8, 8, 77, 99);
  f.Process(p.p, {0, false, 0, 255, 0, 255, 100, false, false});
  EXPECT_EQ(p.Y(3, 3), 77);
}

TEST(EnhanceFilters, SharpenersAsDescribed) {
  TEnhanceVideoFilter f;
  // X-sharpen at strength 127 turns a pixel near its local maximum into that maximum.
  TPicture in(16, 16, 100, 128), out(16, 16, 0, 128);
  in.Y(5, 5) = 180, in.Y(6, 5) = 170;
  f.ProcessXsharpen(in.p, out.p, 127, 150);
  EXPECT_EQ(out.Y(6, 5), (127 * 180 + 0 * 170) / 128);
  // Unsharp at strength 0 keeps a pixel at m + (p - m).
  f.ProcessUnsharpen(in.p, out.p, 0, 0);
  EXPECT_NEAR(out.Y(8, 8), 100, 1);
  EXPECT_NEAR(out.Y(5, 5), 180, 1);
  // The masked sharpener's mask has a black two-pixel frame.
  TPicture edges(16, 16, 0, 128);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) edges.Y(x, y) = x % 2 ? 255 : 0;
  f.ProcessMsharpen(edges.p, out.p, 100, 15, true, true);
  for (int i = 0; i < 16; ++i)
    for (int k : {0, 1, 14, 15}) {
      EXPECT_EQ(out.Y(i, k), 0);
      EXPECT_EQ(out.Y(k, i), 0);
    }
  EXPECT_EQ(out.Y(5, 5), 255);
}

TEST(EnhanceFilters, AdaptiveSharpenerKeepsTheTwoRightmostVisibleColumns) {
  TEnhanceVideoFilter f;
  TPicture p(16, 8, 50, 128);
  f.ProcessAsharpen(p.p, 12, 200, 400, 0, true);  // no outside routine: nothing happens
  EXPECT_EQ(p.Y(3, 3), 50);
  f.getAsharp = [](std::uint8_t* plane, int stride, int height, int, int, int, int, int, bool, std::uint8_t*) {
    for (int i = 0; i < stride * height; ++i) plane[i] = 9;
  };
  f.ProcessAsharpen(p.p, 12, 200, 400, 0, true);
  EXPECT_EQ(p.Y(3, 3), 9);
  EXPECT_EQ(p.Y(10, 3), 50);
  EXPECT_EQ(p.Y(11, 3), 50);
  EXPECT_EQ(p.Y(12, 3), 9);
}

TEST(Denoise3D, TablesFollowTheStrengthsAndAreBuiltOnce) {
  TDenoise3D d;
  TPicture in(32, 16, 120, 60), out(32, 16, 0, 0);
  d.peocess(32, 16, in.p->y_plain, in.p->u_plain, in.p->v_plain, out.p->y_plain, out.p->u_plain, out.p->v_plain, 32, 200,
            150, 300, true);
  EXPECT_EQ(d.TableBuilds(), 1);
  TDenoise3DNormal lq;
  TDenoise3DHighQuality hq;
  const double strengths[4] = {2.0, 3.0, 1.5, 2.25};
  for (int t = 0; t < 4; ++t) {
    lq.BuildTable(t, strengths[t]);
    hq.BuildTable(t, strengths[t]);
    EXPECT_EQ(lq.Coefs[std::size_t(t)], d.LQ.Coefs[std::size_t(t)]) << t;
    EXPECT_EQ(hq.Coefs[std::size_t(t)], d.HQ.Coefs[std::size_t(t)]) << t;
    EXPECT_EQ(d.LQ.Coefs[std::size_t(t)][256], 0);
    EXPECT_EQ(d.HQ.Coefs[std::size_t(t)][4096], 0);
  }
  // The high-quality engine's first output of a flat picture is the picture itself.
  EXPECT_EQ(out.Y(7, 7), 120);
  EXPECT_EQ(out.p->u_plain[5], 60);
  d.peocess(32, 16, in.p->y_plain, in.p->u_plain, in.p->v_plain, out.p->y_plain, out.p->u_plain, out.p->v_plain, 32, 200,
            150, 300, false);
  EXPECT_EQ(d.TableBuilds(), 1);
  // A flat picture stays flat in the normal engine too, whose history starts black.
  TDenoise3D n;
  for (int i = 0; i < 5; ++i) {
    n.peocess(32, 16, in.p->y_plain, in.p->u_plain, in.p->v_plain, out.p->y_plain, out.p->u_plain, out.p->v_plain, 32,
              200, 150, 300, false);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(out.Y(x, y), out.Y(0, 0));
  }
  EXPECT_EQ(out.Y(3, 3), 120);
}

}  // namespace
